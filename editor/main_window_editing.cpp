// The editing state of the current photo: selecting it, telling whether it
// changed and whether the user changed it, guarding unsaved changes and the
// automatic name.
#include <QLineEdit>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "editor/settings_rules.h"
#include "platform/path_parts.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

QString FromPath(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

// The name the photo had when it was first saved here, as its backup remembers it.
std::string StoredFirstName(backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData exif;
    if (path.empty() || !backups.GetExif(path, exif)) return {};
    return exif.GetOriginalFileName().value_or("");
}

// What the automatic name is made from: the fields, the photo's date and names, and the options.
editor::AutoNameState AutoNameInput(const editor::EditingState& edit, bool loaded, std::time_t timePhoto,
                                    backup::BackupStore& backups, const std::string& folder) {
    const AppSettings& settings = CurrentSettings();
    editor::AutoNameState state;
    state.photoLoaded = loaded;
    state.timePhoto = timePhoto;
    state.now = std::time(nullptr);
    state.keywords = edit.current.keywords;
    state.caption = edit.current.caption;
    state.sequence = edit.sequence;
    state.keywordsOn = edit.on.keywords;
    state.captionOn = edit.on.caption;
    state.sequenceOn = edit.on.sequence;
    state.loadedName = edit.LoadedName();
    if (state.photoLoaded) state.originalName = StoredFirstName(backups, folder + edit.LoadedName());
    state.prevName = edit.PreviousName();
    state.prevSequence = edit.PreviousSequence();
    state.format = settings.m_strAutoNameFormat;
    state.limit64 = settings.m_bLimit64;
    return state;
}

}  // namespace

void CPhotoEditDlg::OnSelectPhoto() {
    int index = m_openFolder.Photos().GetCurrent();
    if (!QuerySaveChanges()) {
        m_openFolder.Photos().SetCurrent(m_openFolder.ShownRow());
        return;
    }
    if (index < 0) {
        m_folder->clear();
        ClearCurrentPhoto();
        m_openFolder.SetShownRow(-1);
        return;
    }
    m_strPath = m_openFolder.Photos().GetPath(index);
    platform::SplitPath(m_strPath, &m_strFolder, nullptr);
    m_strName = m_openFolder.Photos().GetName(index);
    m_folder->setText(FromPath(m_strFolder));
    // The end of a long folder is what tells folders apart. A selection would
    // stay highlighted while the user types in another field, so only the
    // caret goes to the end, which brings it into view.
    m_folder->end(false);
    // A photo that cannot be read has been cleared and reported by the load.
    if (!LoadCurrentPhoto(true)) return;
    FillAutomaticFields();
    m_form.FocusFirstField();
    m_openFolder.SetShownRow(index);
    CurrentSettings().m_strLastPhoto = m_strPath;
    repaint();
}

// What a photo just loaded gets without the user's doing: the keywords and
// caption copied forward, the next sequence number, the automatic name.
void CPhotoEditDlg::FillAutomaticFields() {
    m_state.FillAutomatic(RulesFromSettings());
    m_form.ShowState();
    UpdateAutoName();
    m_form.UpdateControls();
}

bool CPhotoEditDlg::HasUserChanges() const { return IsPhotoLoaded() && m_state.HasUserChanges(RulesFromSettings()); }

bool CPhotoEditDlg::QuerySaveChanges() {
    if (!HasUserChanges()) return true;
    std::string question = "You made changes to \"" + m_state.LoadedName() + "\".\nSave them?";
    switch (platform::ShowMessage(this, question, "Save changes", platform::MsgButtons::YesNoCancel,
                                  platform::MsgIcon::Question)) {
        case platform::MsgResult::Yes: {
            int wanted = m_openFolder.Photos().GetCurrent();
            m_openFolder.Photos().SetCurrent(m_openFolder.ShownRow());
            if (!SaveChanges()) return false;
            m_openFolder.Photos().SetCurrent(wanted);
            return true;
        }
        case platform::MsgResult::No:
            OnRevert();
            return true;
        default:
            return false;
    }
}

editor::AutoName CPhotoEditDlg::MakeAutoName(const editor::AutoNameOptions& options) {
    return editor::MakeAutoName(
        AutoNameInput(m_state, IsPhotoLoaded(), m_timePhoto, m_openFolder.Backups(), m_strFolder), options);
}

void CPhotoEditDlg::UpdateAutoName() {
    if (!CurrentSettings().m_bAutoName || !m_state.on.fileName || !IsPhotoLoaded()) return;
    // Only a name the program put there, or the one the photo came with, is
    // replaced; anything else was typed by the user.
    editor::AutoNameState state =
        AutoNameInput(m_state, IsPhotoLoaded(), m_timePhoto, m_openFolder.Backups(), m_strFolder);
    const std::string& firstName = state.originalName;
    bool generated = m_state.typedName == m_state.lastAutoName || m_state.typedName == m_strLoadAutoName ||
                     m_state.typedName == (firstName.empty() ? m_state.LoadedName() : firstName);
    if (!generated) return;
    m_state.typedName = editor::MakeAutoName(state, {}).name;
    // A format that yields nothing for this photo leaves it its own name.
    if (m_state.typedName == ".jpg") m_state.typedName = m_state.LoadedName();
    m_state.lastAutoName = m_state.typedName;
    auto* field = FindControl<QLineEdit>(this, res::IDC_FILE_NAME);
    QSignalBlocker quiet(field);
    field->setText(FromPath(m_state.typedName));
    m_form.LimitFileNameField();
}
