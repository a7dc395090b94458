// The commands on the current photo: the fields' change signals, Revert,
// Previous and Next, Delete, the enable boxes, Numbering and Needs Work, the
// file-name toggle and the Enter key.
#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "editor/photo_edit_dlg.h"
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

constexpr int kSelectFileNameDelayMs = 100;
constexpr int kBackupMergeDelayMs = 3000;

struct EnableBox {
    int boxId;
    int fieldId;
    bool editor::FieldSwitches::*flag;
};

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Qt on X11 gives no keypad key to a shortcut, so Alt with the keypad's plus
// or minus reaches the zoom commands as a key press; 0 for any other key.
int KeypadZoomCommand(const QKeyEvent* key) {
    if (key->modifiers() != (Qt::AltModifier | Qt::KeypadModifier)) return 0;
    if (key->key() == Qt::Key_Plus) return res::ID_ZOOM_IN;
    if (key->key() == Qt::Key_Minus) return res::ID_ZOOM_OUT;
    return 0;
}

}  // namespace

void CPhotoEditDlg::InitEditing() {
    m_selectFileNameTimer = new QTimer(this);
    m_selectFileNameTimer->setSingleShot(true);
    m_selectFileNameTimer->setInterval(kSelectFileNameDelayMs);
    connect(m_selectFileNameTimer, &QTimer::timeout, this, [this] {
        if (FocusedControlId() == res::IDC_FILE_NAME) FocusField(res::IDC_FILE_NAME);
    });
    // Merged while the user pauses, the journal never grows to a size whose
    // merge would hold up a save.
    m_backupMergeTimer = new QTimer(this);
    m_backupMergeTimer->setSingleShot(true);
    m_backupMergeTimer->setInterval(kBackupMergeDelayMs);
    connect(m_backupMergeTimer, &QTimer::timeout, this, [this] { m_openFolder.Backups().MergeInBackground(); });
    ConnectFields();
    LoadEnableFlags();
    UpdateControls();
}

void CPhotoEditDlg::OnFieldEdited() {
    UpdateAutoName();
    UpdateControls();
}

void CPhotoEditDlg::LoadEnableFlags() {
    const AppSettings& settings = CurrentSettings();
    m_state.on.keywords = settings.m_bKeywordsOn;
    m_state.on.caption = settings.m_bCaptionOn;
    m_state.on.grade = settings.m_bGradeOn;
    m_state.on.sequence = settings.m_bSequenceOn;
    m_state.on.fileName = settings.m_bFileNameOn;
    ShowState();
}

void CPhotoEditDlg::StoreEnableFlags() {
    AppSettings& settings = CurrentSettings();
    settings.m_bKeywordsOn = m_state.on.keywords;
    settings.m_bCaptionOn = m_state.on.caption;
    settings.m_bGradeOn = m_state.on.grade;
    settings.m_bSequenceOn = m_state.on.sequence;
    settings.m_bFileNameOn = m_state.on.fileName;
    if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
}

void CPhotoEditDlg::OnRevert() {
    m_state.Revert();
    if (IsPhotoLoaded()) {
        m_photo.Show(m_state.rotation);
        m_preview->Frame()->repaint();
    }
    ShowState();
    if (auto* next = FindControl<QWidget>(this, res::ID_NEXT_PHOTO)) next->setFocus();
    UpdateAutoName();
    UpdateControls();
    if (!m_aFieldOrder.empty()) FocusField(m_aFieldOrder.front());
}

// Previous (-1) and Next (+1): the user is asked about the photo left first.
void CPhotoEditDlg::StepBy(int delta) {
    folder::PhotoList& photos = m_openFolder.Photos();
    int current = photos.GetCurrent();
    int wanted = current + delta;
    if (current < 0 || wanted < 0 || wanted >= photos.GetCount() || !QuerySaveChanges()) return;
    photos.SetCurrent(wanted);
    OnSelectPhoto();
}

void CPhotoEditDlg::OnDeletePhoto() {
    if (m_strPath.empty()) return;
    // So that leaving the photo asks nothing.
    m_state.Revert();
    ShowState();
    UpdateControls();
    std::string question = "Are you sure you want to move \"" + m_strName + "\" to the trash?";
    if (platform::ShowMessage(this, question, "Confirm File Delete", platform::MsgButtons::YesNo,
                              platform::MsgIcon::Question) != platform::MsgResult::Yes)
        return;
    if (!platform::MoveToTrash(m_strPath)) {
        platform::ShowMessage(this, "\"" + m_strName + "\" could not be moved to the trash.", "Delete",
                              platform::MsgButtons::Ok, platform::MsgIcon::Error);
        return;
    }
    m_openFolder.RemoveCurrent();
    OnSelectPhoto();
}

void CPhotoEditDlg::OnEnableBox(int id) {
    static const EnableBox kBoxes[] = {
        {res::IDC_KEYWORDS_ON, res::IDC_KEYWORDS, &editor::FieldSwitches::keywords},
        {res::IDC_CAPTION_ON, res::IDC_CAPTION, &editor::FieldSwitches::caption},
        {res::IDC_GRADE_ON, res::IDC_GRADE, &editor::FieldSwitches::grade},
        {res::IDC_SEQUENCE_ON, res::IDC_SEQUENCE, &editor::FieldSwitches::sequence},
        {res::IDC_FILE_NAME_ON, res::IDC_FILE_NAME, &editor::FieldSwitches::fileName},
    };
    const EnableBox* box = std::find_if(std::begin(kBoxes), std::end(kBoxes), [id](auto& b) { return b.boxId == id; });
    m_state.on.*(box->flag) = FindControl<QCheckBox>(this, id)->isChecked();
    if (!IsPhotoLoaded()) {
        UpdateControls();  // shown, but neither acted on nor stored
    } else {
        // The field after the switched one in the order before the switch, wrapping round.
        int following = 0;
        if (auto at = std::find(m_aFieldOrder.begin(), m_aFieldOrder.end(), box->fieldId); at != m_aFieldOrder.end())
            following = std::next(at) != m_aFieldOrder.end() ? *std::next(at) : m_aFieldOrder.front();
        int hadFocus = m_nFocusId;
        UpdateAutoName();
        UpdateControls();
        StoreEnableFlags();
        bool nowOn = m_state.on.*(box->flag);
        int focus = hadFocus;
        if (hadFocus == box->fieldId && !nowOn) {
            focus = following != box->fieldId ? following : 0;
            if (!focus && !m_aFieldOrder.empty()) focus = m_aFieldOrder.front();
        } else if (hadFocus != box->fieldId && nowOn) {
            focus = box->fieldId;
            if (focus == res::IDC_SEQUENCE) {
                m_state.sequence.assign(1, '1');  // not = "1", which trips a false GCC 12 warning
                ShowState();
                OnFieldEdited();
            }
        }
        if (focus) FocusField(focus);
    }
    if (id != res::IDC_FILE_NAME_ON) return;
    if (m_state.on.fileName) {
        UpdateAutoName();
    } else {
        m_state.typedName = m_state.LoadedName();
        ShowState();
    }
    UpdateControls();
}

void CPhotoEditDlg::OnToggleNumbering() {
    auto* box = FindControl<QCheckBox>(this, res::IDC_SEQUENCE_ON);
    box->setChecked(!box->isChecked());
    OnEnableBox(res::IDC_SEQUENCE_ON);
}

void CPhotoEditDlg::OnToggleNeedsWork() {
    if (!IsPhotoLoaded()) return;
    m_state.current.needsWork = !m_state.current.needsWork;
    ShowState();
    UpdateControls();
}

void CPhotoEditDlg::OnToggleFileName() {
    if (!IsPhotoLoaded() || !m_state.on.fileName) return;
    auto* field = FindControl<QLineEdit>(this, res::IDC_FILE_NAME);
    field->setFocus();
    editor::AutoName generated;
    if (m_state.typedName != m_state.LoadedName()) {
        m_state.typedName = m_state.LoadedName();
    } else {
        generated = MakeAutoName(true, true);
        m_state.typedName = generated.name;
        m_state.lastAutoName = generated.name;
    }
    ShowState();
    field->end(false);
    if (generated.hasSelection) {
        int from = FileNameCharPosition(generated.selStart);
        field->setSelection(from, FileNameCharPosition(generated.selEnd) - from);
    } else {
        qsizetype dot = field->text().lastIndexOf(QLatin1Char('.'));
        field->setCursorPosition(dot < 0 ? 0 : int(dot));
    }
    UpdateControls();
}

bool CPhotoEditDlg::IsLastEnabledField(int id) const { return !m_aFieldOrder.empty() && m_aFieldOrder.back() == id; }

// Keys reach the window's commands before any control: the accelerator keys
// are never taken by a field as its own editing keys, Ctrl+S and Enter follow
// the window's rules, and Tab or Enter into the file name selects its
// editable part.
bool CPhotoEditDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        QKeySequence pressed(key->keyCombination());
        // The window's keys come before the controls' own and before their
        // mnemonics (Alt+C is both the rights notice and "&Caption:"): the
        // action runs here, and the key press that follows is swallowed.
        for (QAction* action : m_shortcutActions) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->accept();
                m_swallowKey = pressed;
                action->trigger();
                return true;
            }
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // Keywords and Caption are usually typed over whole.
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) {
            if (auto* caption = qobject_cast<QPlainTextEdit*>(watched)) caption->selectAll();
            else if (watched == FindControl<QLineEdit>(this, res::IDC_KEYWORDS)) static_cast<QLineEdit*>(watched)->selectAll();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!m_swallowKey.isEmpty() && QKeySequence(key->keyCombination()) == m_swallowKey) {
        m_swallowKey = QKeySequence();
        return true;
    }
    m_swallowKey = QKeySequence();
    if (int zoom = KeypadZoomCommand(key)) {
        OnCommand(zoom);
        return true;
    }
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || IsEnterKey(key->key()))
        m_selectFileNameTimer->start();
    if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::ShiftModifier)) {
        OnSaveChanges();
        return true;
    }
    return IsEnterKey(key->key()) && HandleEnterKey(watched, key);
}

bool CPhotoEditDlg::HandleEnterKey(QObject* watched, QKeyEvent* key) {
    if (!IsPhotoLoaded()) return true;
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    int focus = FocusedControlId();
    if (mods & Qt::ControlModifier) {
        OnSaveChanges();
        return true;
    }
    if (mods & Qt::ShiftModifier) {
        // A line break in the caption; elsewhere the default button, Save.
        if (auto* caption = qobject_cast<QPlainTextEdit*>(watched)) {
            caption->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (IsModified()) OnSaveChanges();
        return true;
    }
    if (IsLastEnabledField(focus)) {
        OnSaveChanges();
        return true;
    }
    auto at = std::find(m_aFieldOrder.begin(), m_aFieldOrder.end(), focus);
    if (at == m_aFieldOrder.end() || focus == res::IDC_FILE_NAME) return false;
    focusNextChild();
    return true;
}
