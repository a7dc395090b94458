#include "cli/photo_batch.h"

#include <sys/stat.h>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "cli/backup_failures.h"
#include "cli/console.h"
#include "folder/photo_list.h"
#include "folder/photo_recheck.h"
#include "platform/file_status.h"

namespace cli {

namespace {

// Why the path cannot be a photo, or empty when it may be one.
std::string NoPhotoReason(const PhotoPath& photo) {
    platform::FileStatus status;
    if (!photo.name.empty() && !platform::PathExists(photo.Full())) return "no such file";
    if (photo.name.empty() || (platform::GetFileStatus(photo.Full(), status) && status.isDirectory))
        return "is a folder, not a photo";
    if (!platform::GetFileStatus(photo.Full(), status)) return "cannot be reached";
    if (!S_ISREG(status.mode)) return "is not a regular file";
    return {};
}

}  // namespace

std::vector<PhotoPath> ExistingPhotos(const std::vector<std::string>& given, Console& console) {
    std::vector<PhotoPath> photos;
    for (const std::string& path : given) {
        PhotoPath photo = ResolvePhotoPath(path);
        if (std::string reason = NoPhotoReason(photo); !reason.empty())
            console.Fail(path, reason);
        else
            photos.push_back(std::move(photo));
    }
    return photos;
}

std::vector<PhotoPath> PreparePhotos(const std::vector<std::string>& given, backup::BackupStore& backups,
                                     Console& console) {
    std::vector<PhotoPath> candidates = ExistingPhotos(given, console);
    folder::PhotoList list;
    for (const PhotoPath& photo : candidates)
        if (list.FindPath(photo.Full()) < 0) list.Append(photo.Full());
    // Stripped photos are not queued here: a save writes the backed-up block
    // into them whenever it writes, and restoring the others is the backup
    // command's work.
    const std::string never = "Never";
    backup::RepairQueue unused(never);
    folder::RecheckListedPhotos(list, backups, unused);
    ReportBackupFailures(backups, console);

    std::vector<PhotoPath> photos;
    for (PhotoPath& photo : candidates) {
        // The re-check drops a photo it cannot read.
        if (list.FindPath(photo.Full()) < 0)
            console.Fail(photo.given, "cannot be read as a JPEG photo");
        else
            photos.push_back(std::move(photo));
    }
    return photos;
}

}  // namespace cli
