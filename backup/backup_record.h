#pragma once
#include <ctime>
#include <string>

namespace backup {

// One photo's line in its folder's backup.
struct BackupRecord {
    std::string fileName;   // as the caller last gave it; written to the file
    // The block as built for a photo ("Exif\0\0" and its TIFF structure),
    // kept in its bytes: that is what the file holds, and one string costs
    // far less to keep and compare than the parsed entries. Empty: none.
    std::string exifBlock;
    std::time_t modTime = 0;  // the photo's modification time when the block was taken; 0 = none
    // Met in this pass: set by a lookup that found a value and by every store;
    // records read from a file start without it.
    bool used = false;

    bool HasData() const { return !exifBlock.empty() || modTime != 0; }
};

}  // namespace backup
