#pragma once
// The backup records of photos being copied or moved. A photo's record goes
// into the destination's journal before the photo arrives there, and leaves
// its old folder only once the photo has left it: wherever the program
// stops, the photo finds its record in the folder it is in. For a photo
// another program stripped, that record holds the only copy of its fields.
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "metadata/exif_data.h"

namespace backup {
class BackupStore;
}

namespace folder {

class TransferRecords {
public:
    // `moving`: a photo that arrives leaves its old folder, and its record with it.
    TransferRecords(bool moving, std::string destination, backup::BackupStore& backups)
        : m_moving(moving), m_destination(std::move(destination)), m_backups(backups) {}

    // Reads the backed-up blocks of the photos (source and target by pairs),
    // folder by folder, and puts those of the photos whose names are free in
    // the destination into its journal with one sync: a name in use waits
    // for its question.
    void Announce(const std::vector<std::pair<std::string, std::string>>& transfers);
    // Just before the photo goes to `target`: its record there, synced.
    void Before(const std::string& source, const std::string& target);
    // `arrived`: `target` holds the photo now; `left`: `source` is gone.
    void After(const std::string& source, const std::string& target, bool arrived, bool left);
    // The destination's records for photos that never arrived as they were
    // before, and the records of the photos that left taken from their old
    // folders once the folders hold their new names.
    void Finish();

private:
    // What the destination's record of a name was before a photo's record took it.
    struct Replaced {
        std::string source;  // the photo whose record it is now
        bool hadBlock = false;
        metadata::ExifData block;
        std::time_t modTime = 0;
        bool settled = false;  // the photo arrived, or the record was put back
    };
    // The source's record under the target's name; false when it has none.
    bool Point(const std::string& source, const std::string& target);
    void PutBack(const std::string& target, const Replaced& replaced);

    bool m_moving;
    std::string m_destination;
    backup::BackupStore& m_backups;
    std::map<std::string, metadata::ExifData> m_blocks;  // by source, for those with a backed-up block
    std::map<std::string, Replaced> m_replaced;          // by target
    std::vector<std::string> m_left;
};

}  // namespace folder
