#pragma once
// Writing a backed-up EXIF block back into a photo another program stripped
// of it: same content otherwise, same times, same mode. A photo reached
// through a link is repaired where the link leads, and the link stays.
#include <functional>
#include <string>

#include "metadata/exif_data.h"

namespace backup {

class BackupStore;
class RepairQueue;

enum class RepairOutcome {
    Repaired,
    Failed,  // the photo is as it was: read-only, locked, broken, or the block did not read back
    Gone,    // the file is no longer there
};

// Replaces the photo's EXIF segment with `exif` in one crash-safe rewrite,
// puts the file's old access and modification times back, and records the
// block as the photo's backup.
RepairOutcome RepairPhoto(const std::string& path, const metadata::ExifData& exif, BackupStore& backups);

// One queued photo's turn in a batch repair: where it is, how the question
// and the report name it, and what came of it.
struct RepairStep {
    const std::string& path;
    const std::string& listedName;
    RepairOutcome outcome;
};

// Repairs every queued photo in queue order and empties the queue. `stop`
// is asked before each photo (a cancelled progress window ends the run
// there); `done` hears how each photo came out.
void RepairQueuedPhotos(RepairQueue& queue, BackupStore& backups, const std::function<bool(const std::string&)>& stop,
                        const std::function<void(const RepairStep&)>& done);

}  // namespace backup
