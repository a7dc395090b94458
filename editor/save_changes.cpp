// Saving the current photo: the window's side of it. The file steps are the
// editing core's; here the controls are read, the user is asked and told,
// and the editing state follows what was done.
#include <QApplication>
#include <QTimer>
#include <QCursor>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "editor/settings_rules.h"
#include "platform/desktop.h"
#include "editor/photo_save.h"
#include "platform/prompts.h"

namespace {

// Shared caption for the failure messages below.
constexpr const char* kUnableToSave = "Unable to save changes";

// Maps each save failure to a warning box; ReadOnlyDeclined and None show nothing, since the user
// already answered the read-only prompt or nothing failed. newName is used only in the
// DuplicateName text.
void ReportSaveFailure(QWidget* owner, editor::SaveFailure failure, const std::string& newName) {
    using editor::SaveFailure;
    auto tell = [owner](const std::string& text, const std::string& caption) {
        platform::ShowMessage(owner, text, caption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    };
    switch (failure) {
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

}  // namespace

// With nothing to save, the photo still becomes the previous one; otherwise the photo is saved
// and, if the setting is on, the dialog steps to the next photo. A failed save returns before any
// step.
void CPhotoEditDlg::OnSaveChanges() {
    if (!IsPhotoLoaded() || !m_state.IsModified()) {
        // Nothing to write; the photo still becomes the one the next photo copies from.
        m_state.RememberAsPrevious();
        m_form.UpdateControls();
        return;
    }
    if (!SaveChanges()) return;
    int current = m_openFolder.Photos().GetCurrent();
    // current < count - 1 means a next photo exists: with 5 photos, index 3 advances and index 4
    // stays.
    if (CurrentSettings().m_bAdvanceOnSave && current >= 0 && current < m_openFolder.Photos().GetCount() - 1) {
        // The sequence is advanced before stepping, so the next photo starts from the following
        // number.
        if (m_state.on.sequence && !m_state.sequence.empty()) m_state.sequence = editor::NextSequence(m_state.sequence);
        m_form.ShowState();
        StepBy(1);
        m_form.ShowState();
    }
    m_form.UpdateControls();
}

// Returns true only when every file step succeeded; steps done before a failure are still taken
// into the state and the folder list.
bool CPhotoEditDlg::SaveChanges() {
    if (!IsPhotoLoaded()) return false;
    // Checked only when renaming is on, before any file is touched, so a bad name stops the whole
    // save.
    if (m_state.on.fileName && editor::ContainsForbiddenCharacter(m_state.typedName)) {
        platform::ShowMessage(this, "The file name may not contain these characters::\n\\ / : * ? \" < > |",
                              "Invalid file name", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return false;
    }
    // m_timeModified, read when the photo was loaded, is the modification time the save puts back
    // on the file.
    editor::SaveRequest request = m_state.MakeSaveRequest(m_strFolder, RulesFromSettings(), m_timeModified);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is lifted while the user answers; only Yes counts, so No and Cancel both
    // become ReadOnlyDeclined, which is not reported.
    editor::SaveResult result = editor::SavePhoto(request, m_openFolder.Backups(), [this] {
        QApplication::restoreOverrideCursor();
        bool yes = platform::ShowMessage(this, "This file is marked read-only.\nDo you want to save changes to it anyway?",
                                         "Read-only File", platform::MsgButtons::YesNoCancel,
                                         platform::MsgIcon::Warning) == platform::MsgResult::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    });
    QApplication::restoreOverrideCursor();
    platform::RefreshPointerShape();
    // A rename alone leaves the backup's change for this write.
    m_openFolder.Backups().SaveIfDirty();
    m_openFolder.ReportBackupFailures();
    if (m_backupMergeTimer) m_backupMergeTimer->start();

    // The state follows every step that was done, also when a later one failed.
    m_state.TakeSaveResult(result);
    // Path, list entry and last-photo setting follow the new name even when a later step failed.
    if (result.renamed) {
        m_strName = result.name;
        m_strPath = m_strFolder + result.name;
        m_openFolder.Photos().ReplaceAt(m_openFolder.Photos().GetCurrent(), m_strPath);
        CurrentSettings().m_strLastPhoto = m_strPath;
    }
    if (result.fieldsWritten) {
        // The fields went into every copy, which now agree.
        m_openFolder.SetCopiesNote({});
        m_openFolder.ShowListStatus();
    }
    // Reported after the state update, and false keeps OnSaveChanges from advancing.
    if (!result.Ok()) {
        ReportSaveFailure(this, result.failure, result.newName);
        m_form.UpdateControls();
        return false;
    }
    // Only a fully successful save becomes the photo the next one copies from.
    m_state.RememberAsPrevious();
    m_form.UpdateControls();
    return true;
}
