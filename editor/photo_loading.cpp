// Turning the current photo file into the preview's pixels and the info
// texts: decode, turn for display, fill the info, and the fast-load timer.
#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "platform/desktop.h"
#include "imaging/photo_info.h"
#include "metadata/jpeg_file.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"
#include "platform/prompts.h"
#include "preview/display_image.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"

namespace {

QString CopyName(metadata::FieldCopy copy) {
    switch (copy) {
    case metadata::FieldCopy::Xmp: return QStringLiteral("XMP");
    case metadata::FieldCopy::Iptc: return QStringLiteral("IPTC");
    case metadata::FieldCopy::Own: break;
    }
    return QStringLiteral("EXIF");
}

// Other programs may have left the photo's copies of the fields differing;
// the user is told, since saving writes what the fields show into all of them.
// Short, so that it fits the status line at the window's usual size; the
// keywords of all copies are shown whenever they differ.
QString FieldCopiesNote(const metadata::ExifData& exif) {
    metadata::CaptionChoice caption = exif.CaptionCopies();
    if (caption.copiesDiffer) return QObject::tr("Caption copies differed; %1 used.").arg(CopyName(caption.from));
    if (exif.KeywordCopiesDiffer()) return QObject::tr("Keyword copies merged.");
    return {};
}

// The next photo of the list first: the user mostly steps forward.
std::vector<std::string> Neighbours(const folder::PhotoList& photos, const std::string& current) {
    std::vector<std::string> neighbours;
    int index = photos.GetCurrent();
    if (index >= 0 && index < photos.GetCount() && photos.GetPath(index) == current) {
        if (index + 1 < photos.GetCount()) neighbours.push_back(photos.GetPath(index + 1));
        if (index > 0) neighbours.push_back(photos.GetPath(index - 1));
    }
    return neighbours;
}

// The taken date comes from the folder's backup of the photo's EXIF block,
// which the scan keeps current, so the photo itself is not read for it.
std::optional<std::time_t> BackedUpTakenDate(backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData exif;
    if (!backups.GetExif(path, exif)) return std::nullopt;
    return exif.GetDateTaken();
}

// The info texts of the photo: its size in pixels and bytes, and its date.
PhotoInfo ReadPhotoInfo(const std::string& path, const DecodedPhoto& decoded, backup::BackupStore& backups) {
    platform::FileStatus status;
    bool haveStatus = platform::GetFileStatus(path, status);
    int width, height;
    UprightSize(decoded.Upright(), decoded.jpegWidth, decoded.jpegHeight, width, height);
    return MakePhotoInfo(width, height, haveStatus ? &status : nullptr,
                         haveStatus ? BackedUpTakenDate(backups, path) : std::nullopt, decoded.damaged);
}

}  // namespace

bool CPhotoEditDlg::ShowPhoto(const std::string& path) {
    std::size_t slash = path.rfind('/');
    m_strPath = path;
    m_strFolder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    m_strName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!LoadCurrentPhoto(true)) return false;
    m_form.UpdateControls();
    return true;
}

bool CPhotoEditDlg::LoadCurrentPhoto(bool newPhoto) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_fullDecodeTimer->stop();
    if (!m_photo.Load(m_strPath, newPhoto, m_state.SavedRotation(), CurrentSettings().m_bFastLoad,
                      newPhoto ? Neighbours(m_openFolder.Photos(), m_strPath) : std::vector<std::string>())) {
        ClearCurrentPhoto();
        QApplication::restoreOverrideCursor();
        platform::ShowMessage(this, "Unable to read the photo file. Perhaps it\nwas moved, renamed, damaged, or deleted.",
                              "Error Reading Photo", platform::MsgButtons::Ok, platform::MsgIcon::Error);
        if (m_list) m_list->setFocus();
        platform::RefreshPointerShape();
        return false;
    }
    platform::FileStatus status;
    if (platform::GetFileStatus(m_strPath, status)) m_timeModified = status.modified;
    if (newPhoto) m_state.rotation = 0;
    m_photo.Show(m_state.rotation);
    if (m_preview) m_preview->Frame()->repaint();
    PhotoInfo info = ReadPhotoInfo(m_strPath, m_photo.Decoded(), m_openFolder.Backups());
    m_form.SetPhotoInfo(info);
    if (info.haveStatus) {
        m_timeTaken = info.shownDate;
        m_timeModified = info.modified;
        m_timePhoto = info.namingDate;
    }
    if (newPhoto) LoadPhotoFields();
    m_form.ShowState();
    m_photo.NoteLoadEnd();
    if (m_photo.LastLoadWasFast()) m_fullDecodeTimer->start();
    QApplication::restoreOverrideCursor();
    platform::RefreshPointerShape();
    return true;
}

void CPhotoEditDlg::LoadPhotoFields() {
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(m_strPath, exif)) exif.Clear();
    m_state.Load(editor::FieldsOf(exif), m_strName);
    m_openFolder.SetCopiesNote(FieldCopiesNote(exif));
    m_openFolder.ShowListStatus();
    m_strLoadAutoName = MakeAutoName({.noPrevRules = true}).name;
}

void CPhotoEditDlg::ClearCurrentPhoto() {
    // A pending full-size reload would find no photo.
    m_fullDecodeTimer->stop();
    m_strPath.clear();
    m_strFolder.clear();
    m_strName.clear();
    m_state.Clear();
    m_form.ClearPhotoInfo();
    m_openFolder.SetCopiesNote({});
    m_form.ShowState();
    m_photo.Clear();
    if (m_preview) m_preview->Frame()->update();
    m_form.UpdateControls();
}

void CPhotoEditDlg::RotateBy(int degrees) {
    if (m_photo.IsEmpty()) return;
    m_state.rotation = (m_state.rotation + degrees) % 360;
    m_photo.Show(m_state.rotation);
    if (m_preview) m_preview->Frame()->update();
    m_form.UpdateControls();
}

// The file is read again: always (its block was just written back), or when
// another program changed it. A field the user changed keeps what the user
// typed, every other one shows what the file holds now.
void CPhotoEditDlg::ReloadPhoto(bool always) {
    if (!IsPhotoLoaded()) return;
    platform::FileStatus status;
    if (!always && (!platform::GetFileStatus(m_strPath, status) || status.modified == m_timeModified)) return;
    if (!HasUserChanges()) {
        if (LoadCurrentPhoto(true)) FillAutomaticFields();
        return;
    }
    editor::EditingState edited = m_state;
    if (!LoadCurrentPhoto(true)) return;
    edited.Reload(m_state.Loaded(), m_state.LoadedName());
    m_state = edited;
    if (m_state.rotation != 0) RotateBy(0);
    m_form.ShowState();
    UpdateAutoName();
    m_form.UpdateControls();
}
