// vantelo-cli rotate: a photo turned by quarter turns without loss, as the
// window's save turns it: the picture viewers show turns, through its pixels
// when they turn whole, else through its Orientation; its EXIF block kept
// (its first file name stored on the first save), its time and mode kept.
#include "backup/backup_store.h"
#include "cli/backup_failures.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/photo_batch.h"
#include "cli/photo_saving.h"

namespace cli {

int RunRotate(const RotateOptions& options, const AppSettings& settings, Console& console) {
    backup::BackupStore backups;
    for (const PhotoPath& photo : PreparePhotos({options.photo}, backups, console)) {
        editor::SaveRequest request;
        request.folder = photo.folder;
        request.loadedName = photo.name;
        request.limit64 = settings.m_bLimit64;
        request.rotateBy = options.angle;
        SaveOnePhoto(request, backups, options.force, photo.given, console);
    }
    SaveBackups(backups, console);
    return console.ExitCode();
}

}  // namespace cli
