#pragma once
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>

#include "backup/block_bytes.h"
#include "metadata/exif_data.h"

namespace backup {

// One photo's line in its folder's backup.
struct BackupRecord {
    std::string fileName;   // as the caller last gave it; written to the file
    // The block as built for a photo ("Exif\0\0" and its TIFF structure),
    // kept in its bytes: that is what the file holds, and bytes cost far less
    // to keep and compare than the parsed entries. Empty: none.
    BlockBytes exifBlock;
    std::time_t modTime = 0;  // the photo's modification time when the block was taken; 0 = none
    // Met in this pass: set by a lookup that found a value and by every store;
    // records read from a file start without it.
    bool used = false;
    // The photo's status-change time when this run last took its block or
    // time from the file; never written. 0: not taken in this run.
    std::int64_t seenChangedNs = 0;
    // The photo's own fields (IsPhotoFieldEntry) as a walk of exifBlock gives
    // them, taken while the block was checked on loading: a scan asks every
    // record for them, and walking 20,000 blocks again costs more than the
    // rest of its visit. Null when not taken; a new block drops them.
    std::shared_ptr<const metadata::ExifData> fields = nullptr;
    // A journal's word that the record is gone; never in a backup file.
    bool removed = false;

    bool HasData() const { return !exifBlock.empty() || modTime != 0; }
};

// A folder's records, keyed on the file name as it stands.
using RecordTable = std::unordered_map<std::string, BackupRecord>;

}  // namespace backup
