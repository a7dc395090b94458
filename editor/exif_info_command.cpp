// View EXIF Info: the camera data of the current photo, taken from the
// folder's backup rather than the file, so that it is there even for a photo
// another program has stripped.
#include <vector>

#include "editor/photo_edit_dlg.h"
#include "metadata/exif_describe.h"
#include "metadata/exif_info_dlg.h"
#include "platform/prompts.h"

bool CPhotoEditDlg::CanViewExifInfo() {
    metadata::ExifData exif;
    if (!IsPhotoLoaded() || !m_openFolder.Backups().GetExif(m_strPath, exif)) return false;
    // A block holding nothing but our own fields would open an empty list.
    std::vector<metadata::ExifRow> rows;
    metadata::DescribeExif(exif, rows, false);
    return !rows.empty();
}

void CPhotoEditDlg::OnViewExifInfo() {
    metadata::ExifData exif;
    if (!IsPhotoLoaded() || !m_openFolder.Backups().GetExif(m_strPath, exif)) return;
    CExifInfoDlg dialog(this, exif);
    platform::Prompts().RunDialog(dialog);
}
