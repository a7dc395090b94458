#include "backup/photo_repair.h"

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"

namespace backup {

namespace {

// A write that a reader cannot find again repaired nothing, whatever the
// writer thought.
bool ReadsBack(const std::string& path) {
    metadata::ExifData check;
    return metadata::ReadPhotoExif(path, check) && !check.IsEmpty();
}

}  // namespace

RepairOutcome RepairPhoto(const std::string& path, const metadata::ExifData& exif, BackupStore& backups) {
    platform::FileStatus status;
    if (!platform::GetFileStatus(path, status)) return RepairOutcome::Gone;
    metadata::ExifData block;
    block.CopyFrom(exif);
    // The repaired photo has its times and mode before it replaces the stripped one.
    if (!metadata::WritePhotoExif(path, block, {.times = status, .mode = status.mode}) || !ReadsBack(path))
        return RepairOutcome::Failed;
    // The photo's date in file lists is the user's, not the repair's; and
    // the rewrite may have had to lend the owner write permission. Put back
    // again in case the temporary file could not take them.
    if (!platform::SetFileTimes(path, status) || !platform::SetFileMode(path, status.mode & 07777))
        platform::DiagnosticOutput("Can't put the times and mode back on " + path + "\n");
    backups.SetExif(path, block);
    return RepairOutcome::Repaired;
}

void RepairQueuedPhotos(RepairQueue& queue, BackupStore& backups, const std::function<bool(const std::string&)>& stop,
                        const std::function<void(const RepairStep&)>& done) {
    std::vector<std::string> names = queue.ListedNames();
    std::vector<metadata::ScannedPhoto> photos = queue.TakePhotos();
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const metadata::ScannedPhoto& photo = photos[i];
        if (stop && stop(photo.path)) break;
        RepairOutcome outcome = RepairPhoto(photo.path, photo.exif, backups);
        if (done) done({photo.path, names[i], outcome});
    }
}

}  // namespace backup
