#pragma once
#include <ctime>
#include <string>

#include "metadata/exif_data.h"

namespace backup {

// One photo's line in its folder's backup.
struct BackupRecord {
    std::string fileName;     // as the caller last gave it; written to the file
    metadata::ExifData exif;  // may be empty
    std::time_t modTime = 0;  // the photo's modification time when the block was taken; 0 = none
    // Met in this pass: set by a lookup that found a value and by every store;
    // records read from a file start without it.
    bool used = false;

    bool HasData() const { return !exif.IsEmpty() || modTime != 0; }
};

}  // namespace backup
