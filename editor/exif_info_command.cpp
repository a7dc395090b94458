// View EXIF Info: the camera data of the current photo, taken from the
// folder's backup rather than the file, so that it is there even for a photo
// another program has stripped.
#include <vector>

#include "backup/backup_store.h"
#include "editor/photo_commands.h"
#include "metadata/exif_describe.h"
#include "metadata/exif_info_dlg.h"
#include "platform/prompts.h"

bool HasExifInfo(backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData exif;
    if (path.empty() || !backups.GetExif(path, exif)) return false;
    // A block holding nothing but our own fields would open an empty list.
    std::vector<metadata::ExifRow> rows;
    metadata::DescribeExif(exif, rows, false);
    return !rows.empty();
}

void ShowExifInfo(QWidget* owner, backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData exif;
    if (path.empty() || !backups.GetExif(path, exif)) return;
    CExifInfoDlg dialog(owner, exif);
    platform::Prompts().RunDialog(dialog);
}
