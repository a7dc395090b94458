#pragma once
// Writing a backed-up EXIF block back into a photo another program stripped
// of it: same content otherwise, same times, same mode. A photo reached
// through a link is repaired where the link leads, and the link stays.
#include <string>

#include "metadata/exif_data.h"

namespace backup {

class BackupStore;

enum class RepairOutcome {
    Repaired,
    Failed,  // the photo is as it was: read-only, locked, broken, or the block did not read back
    Gone,    // the file is no longer there
};

// Replaces the photo's EXIF segment with `exif` in one crash-safe rewrite,
// puts the file's old access and modification times back, and records the
// block as the photo's backup.
RepairOutcome RepairPhoto(const std::string& path, const metadata::ExifData& exif, BackupStore& backups);

}  // namespace backup
