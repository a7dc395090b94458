#pragma once
// Photos waiting for their EXIF block to be written back: photos another
// program stripped of the block their backup still holds. Each photo is
// offered once per modification time for the whole run. A photo whose fields
// merely sit in older places is not among them: it is read as it is, and its
// next save moves them.
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "metadata/scanned_photo.h"

namespace backup {

class RepairQueue {
public:
    // The restore setting ("Always", "Never", "Ask", ...) is read at each
    // call; the text must outlive the queue.
    explicit RepairQueue(const std::string& restoreSetting) : m_restoreSetting(restoreSetting) {}

    // False when the setting is "Never", the file's status cannot be read,
    // or this path with this modification time was offered before.
    bool QueueForRepair(const std::string& path, const metadata::ExifData& exif);

    const std::vector<metadata::ScannedPhoto>& Photos() const { return m_photos; }
    bool IsEmpty() const { return m_photos.empty(); }
    void Clear() { m_photos.clear(); }
    // Empties the queue into the caller's hands.
    std::vector<metadata::ScannedPhoto> TakePhotos() { return std::exchange(m_photos, {}); }
    // Lets every photo be offered again (the batch backup and restore does this).
    void ForgetOffered() { m_offered.clear(); }
    // How the question and the report name each queued photo, in queue
    // order: by file name, or by whole path when the photos lie in more than
    // one folder, so that two of one name can be told apart.
    std::vector<std::string> ListedNames() const;

private:
    const std::string& m_restoreSetting;
    std::vector<metadata::ScannedPhoto> m_photos;
    std::set<std::pair<std::string, std::time_t>> m_offered;  // OfferedForRepair
};

// True when a photo read as `read` holds no EXIF block of its own: nothing
// at all, or only fields taken from a JPEG comment or an APP5 block.
bool HoldsNoExifBlock(const metadata::ExifData& read);

// True when the photo lost the block `backedUp` holds: it holds no block of
// its own, and the backup has entries it lacks. A photo that only ever had a
// comment (whose backup is that comment's fields) has lost nothing.
bool LostItsBlock(const metadata::ExifData& read, const metadata::ExifData& backedUp);

}  // namespace backup
