// The editing state of the current photo: selecting it, telling whether it
// changed and whether the user changed it, guarding unsaved changes, the
// automatic name and the one refresh that decides every control's state.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "editor/settings_rules.h"
#include "platform/path_parts.h"
#include "platform/prompts.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

constexpr int kFieldIds[] = {res::IDC_KEYWORDS, res::IDC_CAPTION, res::IDC_GRADE, res::IDC_SEQUENCE,
                             res::IDC_FILE_NAME};
const QColor kAutoFilledColour(255, 255, 170);
constexpr int kFileNameLimit = 64;
constexpr int kNoLimit = 32767;

QString FromPath(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

void SetBaseColour(QWidget* field, const QColor& colour) {
    QPalette palette = field->palette();
    if (palette.color(QPalette::Active, QPalette::Base) == colour) return;
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// The name the photo had when it was first saved here, as its backup remembers it.
std::string StoredFirstName(backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData exif;
    if (path.empty() || !backups.GetExif(path, exif)) return {};
    return exif.GetOriginalFileName().value_or("");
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
    if (!m_aFieldOrder.empty()) FocusField(m_aFieldOrder.front());
    m_openFolder.SetShownRow(index);
    CurrentSettings().m_strLastPhoto = m_strPath;
    repaint();
}

// What a photo just loaded gets without the user's doing: the keywords and
// caption copied forward, the next sequence number, the automatic name.
void CPhotoEditDlg::FillAutomaticFields() {
    m_state.FillAutomatic(RulesFromSettings());
    ShowState();
    UpdateAutoName();
    UpdateControls();
}

bool CPhotoEditDlg::IsModified() const { return IsPhotoLoaded() && m_state.IsModified(); }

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

editor::AutoNameState CPhotoEditDlg::AutoNameInput() {
    const AppSettings& settings = CurrentSettings();
    editor::AutoNameState state;
    state.photoLoaded = IsPhotoLoaded();
    state.timePhoto = m_timePhoto;
    state.now = std::time(nullptr);
    state.keywords = m_state.current.keywords;
    state.caption = m_state.current.caption;
    state.sequence = m_state.sequence;
    state.keywordsOn = m_state.on.keywords;
    state.captionOn = m_state.on.caption;
    state.sequenceOn = m_state.on.sequence;
    state.loadedName = m_state.LoadedName();
    if (state.photoLoaded) state.originalName = StoredFirstName(m_openFolder.Backups(), m_strFolder + m_state.LoadedName());
    state.prevName = m_state.PreviousName();
    state.prevSequence = m_state.PreviousSequence();
    state.format = settings.m_strAutoNameFormat;
    state.limit64 = settings.m_bLimit64;
    return state;
}

editor::AutoName CPhotoEditDlg::MakeAutoName(bool wantSelection, bool noPrevRules) {
    editor::AutoNameOptions options;
    options.wantSelection = wantSelection;
    options.noPrevRules = noPrevRules;
    return editor::MakeAutoName(AutoNameInput(), options);
}

void CPhotoEditDlg::UpdateAutoName() {
    if (!CurrentSettings().m_bAutoName || !m_state.on.fileName || !IsPhotoLoaded()) return;
    // Only a name the program put there, or the one the photo came with, is
    // replaced; anything else was typed by the user.
    editor::AutoNameState state = AutoNameInput();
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
    LimitFileNameField();
}

void CPhotoEditDlg::LimitFileNameField() {
    auto* field = FindControl<QLineEdit>(this, res::IDC_FILE_NAME);
    // A limit below the name's own length would cut the name off and rename the photo.
    int limit = CurrentSettings().m_bLimit64 ? std::max<int>(kFileNameLimit, int(field->text().size())) : kNoLimit;
    field->setMaxLength(limit);
}

void CPhotoEditDlg::UpdateControls() {
    bool loaded = IsPhotoLoaded();
    bool modified = IsModified();
    int count = m_openFolder.Photos().GetCount(), current = m_openFolder.Photos().GetCurrent();
    auto enable = [this](int id, bool on) {
        for (QObject* w : {static_cast<QObject*>(this), static_cast<QObject*>(m_preview.get())}) {
            if (!w) continue;
            for (QObject* o : w->findChildren<QObject*>(ResourceName(id))) {
                if (!InWindowOf(o, w)) continue;  // a dialog's own control of the same number
                if (auto* widget = qobject_cast<QWidget*>(o)) widget->setEnabled(on);
                else if (auto* action = qobject_cast<QAction*>(o)) action->setEnabled(on);
            }
        }
    };
    m_list->setEnabled(count > 0);
    enable(res::ID_PREVIOUS_PHOTO, current > 0);
    enable(res::ID_NEXT_PHOTO, current >= 0 && current < count - 1);
    for (int id : {res::ID_EDIT_EXTERNALLY, res::ID_DELETE_PHOTO, res::ID_ROTATE_RIGHT, res::ID_ROTATE_LEFT,
                   res::IDC_NEEDS_WORK, res::ID_TOGGLE_NEEDS_WORK})
        enable(id, loaded);
    enable(res::ID_SAVE_CHANGES, loaded && modified);
    enable(res::ID_REVERT, modified);
    const bool on[] = {m_state.on.keywords, m_state.on.caption, m_state.on.grade, m_state.on.sequence, m_state.on.fileName};
    m_aFieldOrder.clear();
    for (int i = 0; i < 5; ++i) {
        enable(kFieldIds[i], loaded && on[i]);
        if (loaded && on[i]) m_aFieldOrder.push_back(kFieldIds[i]);
    }
    enable(res::ID_TOGGLE_FILE_NAME, loaded && m_state.on.fileName);
    enable(res::ID_VIEW_EXIF_INFO, IsPhotoLoaded() && HasExifInfo(m_openFolder.Backups(), m_strPath));
    if (auto* save = FindControl<QPushButton>(this, res::ID_SAVE_CHANGES)) save->setText(tr("&Save Changes"));
    m_nFocusId = FocusedControlId();

    // Pale yellow marks what the program filled in and the user has not saved yet.
    editor::EditingRules rules = RulesFromSettings();
    const bool autoFilled[] = {m_state.KeywordsCopiedForward(rules), m_state.CaptionCopiedForward(rules), false,
                               m_state.SequenceFilledIn(), m_state.NameFilledIn(rules)};
    for (int i = 0; i < 5; ++i) {
        QWidget* field = FindControl<QWidget>(this, kFieldIds[i]);
        QColor colour = !(loaded && on[i]) ? QApplication::palette().color(QPalette::Button)
                        : autoFilled[i]     ? kAutoFilledColour
                                            : QApplication::palette().color(QPalette::Base);
        SetBaseColour(field, colour);
    }
}

// Positions from the formatter count bytes; the field counts characters.
int CPhotoEditDlg::FileNameCharPosition(int bytes) const {
    return int(QString::fromUtf8(m_state.typedName.data(), std::min<qsizetype>(bytes, qsizetype(m_state.typedName.size()))).size());
}

int CPhotoEditDlg::FocusedControlId() const {
    QWidget* focus = focusWidget();
    if (!focus) return 0;
    QString name = focus->objectName();
    return name.startsWith(QLatin1String("id")) ? name.mid(2).toInt() : 0;
}

void CPhotoEditDlg::FocusField(int id) {
    QWidget* control = FindControl<QWidget>(this, id);
    if (!control) return;
    control->setFocus();
    if (auto* caption = qobject_cast<QPlainTextEdit*>(control)) {
        caption->moveCursor(QTextCursor::End);
        if (!caption->toPlainText().isEmpty()) caption->selectAll();
    } else if (id == res::IDC_FILE_NAME) {
        auto* field = static_cast<QLineEdit*>(control);
        editor::AutoName selection;
        if (CurrentSettings().m_bAutoName && m_state.typedName == m_state.lastAutoName) {
            selection = MakeAutoName(true, false);
            ShowState();
        }
        int start = 0, end = 0;
        if (selection.hasSelection) {
            start = selection.selStart;
            end = selection.selEnd;
        } else if (std::size_t dot = m_state.typedName.rfind('.'); dot != std::string::npos) {
            end = int(dot);
        }
        LimitFileNameField();
        int from = FileNameCharPosition(start), to = FileNameCharPosition(end);
        // Up to four characters after the selection come into view.
        field->setCursorPosition(std::min<int>(to + 4, int(field->text().size())));
        field->setSelection(from, to - from);
    } else if (id == res::IDC_KEYWORDS || id == res::IDC_SEQUENCE) {
        auto* field = static_cast<QLineEdit*>(control);
        field->end(false);
        if (!field->text().isEmpty()) field->selectAll();
    }
    UpdateControls();
}
