// Saving the current photo: the window's side of it. The file steps are the
// editing core's; here the controls are read, the user is asked and told,
// and the editing state follows what was done.
#include <QApplication>
#include <QTimer>
#include <QCursor>

#include "editor/photo_edit_dlg.h"
#include "platform/desktop.h"
#include "editor/photo_save.h"
#include "platform/prompts.h"
#include "preview/preview_settings.h"

namespace {

constexpr const char* kUnableToSave = "Unable to save changes";

}  // namespace

void CPhotoEditDlg::OnSaveChanges() {
    UpdateData(true);
    if (!IsModified()) {
        // Nothing to write; the photo still becomes the one the next photo copies from.
        RememberAsPrevious();
        UpdateControls();
        return;
    }
    if (!SaveChanges()) return;
    int current = m_photos.GetCurrent();
    if (CurrentSettings().m_bAdvanceOnSave && current >= 0 && current < m_photos.GetCount() - 1) {
        if (m_bSequenceOn && !m_strSequence.empty()) m_strSequence = editor::NextSequence(m_strSequence);
        UpdateData(false);
        OnNext();
        UpdateData(false);
    }
    UpdateControls();
}

bool CPhotoEditDlg::SaveChanges() {
    UpdateData(true);
    if (!IsPhotoLoaded()) return false;
    const AppSettings& settings = CurrentSettings();
    if (m_bFileNameOn && editor::ContainsForbiddenCharacter(m_strFileName)) {
        platform::ShowMessage(this, "The file name may not contain these characters::\n\\ / : * ? \" < > |",
                              "Invalid file name", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return false;
    }
    editor::SaveRequest request;
    request.folder = m_strFolder;
    request.loadedName = m_strLoadedName;
    request.renameEnabled = m_bFileNameOn;
    request.typedName = m_strFileName;
    request.stripSeparators = settings.m_bAutoName;
    request.limit64 = settings.m_bLimit64;
    request.rotateBy = ((m_nRotation - m_nSavedRotation) % 360 + 360) % 360;
    request.fieldsChanged = m_strKeywords != m_strOrigKeywords || m_strCaption != m_strOrigCaption ||
                            m_strGrade != m_strOrigGrade || m_bNeedsWork != m_bOrigNeedsWork;
    request.keywords = m_strKeywords;
    request.caption = m_strCaption;
    request.grade = m_strGrade;
    request.needsWork = m_bNeedsWork;
    request.modified = m_timeModified;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    editor::SaveResult result = editor::SavePhoto(request, m_backups, [this] {
        QApplication::restoreOverrideCursor();
        bool yes = platform::ShowMessage(this, "This file is marked read-only.\nDo you want to save changes to it anyway?",
                                         "Read-only File", platform::MsgButtons::YesNoCancel,
                                         platform::MsgIcon::Warning) == platform::MsgResult::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    });
    QApplication::restoreOverrideCursor();
    platform::RefreshPointerShape();
    ReportBackupFailures();
    if (m_backupMergeTimer) m_backupMergeTimer->start();

    // The state follows every step that was done, also when a later one failed.
    if (result.renamed) {
        m_strLoadedName = m_strName = result.name;
        m_strPath = m_strFolder + result.name;
        m_photos.ReplaceAt(m_photos.GetCurrent(), m_strPath);
    }
    // Whether the turn went into the pixels or into the Orientation alone, the
    // photo now shows what the preview shows, so the picture stays as it is.
    if (result.rotated) m_nSavedRotation = m_nRotation;
    m_nFileOrientation = result.orientation;
    if (result.fieldsWritten) {
        m_strOrigKeywords = m_strKeywords;
        m_strOrigCaption = m_strCaption;
        m_strOrigGrade = m_strGrade;
        m_bOrigNeedsWork = m_bNeedsWork;
        // The fields went into every copy, which now agree.
        m_strCopiesNote.clear();
        ShowListStatus();
    }
    if (!result.Ok()) {
        ReportSaveFailure(static_cast<int>(result.failure), result.newName);
        UpdateControls();
        return false;
    }
    RememberAsPrevious();
    UpdateControls();
    return true;
}

void CPhotoEditDlg::RememberAsPrevious() {
    m_strPrevName = m_strName;
    m_strPrevKeywords = m_strKeywords;
    m_strPrevCaption = m_strCaption;
    m_strPrevGrade = m_strGrade;
    m_strPrevSequence = m_strSequence;
}

void CPhotoEditDlg::ReportSaveFailure(int failure, const std::string& newName) {
    using editor::SaveFailure;
    auto tell = [this](const std::string& text, const std::string& caption) {
        platform::ShowMessage(this, text, caption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    };
    switch (static_cast<SaveFailure>(failure)) {
        case SaveFailure::InvalidName:
            tell("The file name may not be empty or begin with a period.", "Invalid file name");
            break;
        case SaveFailure::Inaccessible:
            tell("The file is no longer accessible.\nPerhaps it was moved, renamed, or deleted.", kUnableToSave);
            break;
        case SaveFailure::ReadOnlyStuck:
            tell("The file could not be changed.\nPerhaps the volume is not writable.", kUnableToSave);
            break;
        case SaveFailure::DuplicateName:
            tell("Another file named \"" + newName + "\" already exists.\nPlease choose a different file name.",
                 "Duplicate file name");
            break;
        case SaveFailure::RenameFailed: tell("Error renaming file", {}); break;
        case SaveFailure::RotateFailed:
            tell("The photo could not be rotated, so the rest of its changes were not saved.\n"
                 "Perhaps the file is damaged or the disk is full.",
                 kUnableToSave);
            break;
        case SaveFailure::WriteFailed:
            tell("The changes could not be written into the photo file.\n"
                 "Perhaps the file is damaged or the disk is full.",
                 kUnableToSave);
            break;
        case SaveFailure::ReadOnlyDeclined:
        case SaveFailure::None: break;
    }
}
