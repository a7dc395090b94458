// The commands on the current photo: the menu items and keys that reach them,
// the fields' change signals, Revert, Previous and Next, Delete, the enable
// boxes, Numbering and Needs Work, the file-name toggle and the Enter key.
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

}  // namespace

void CPhotoEditDlg::CreateEditingCommands() {
    QAction* exit = FindControl<QAction>(this, res::ID_APP_EXIT);
    auto* file = qobject_cast<QMenu*>(exit->parent());
    QAction* save = AddCommand(nullptr, res::ID_SAVE_CHANGES, tr("&Save Changes"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
    file->insertAction(exit, save);
    file->insertSeparator(exit);

    auto* edit = new QMenu(tr("&Edit"), m_menu);
    AddCommand(edit, res::ID_PREVIOUS_PHOTO, tr("&Previous Photo"),
               {QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence(Qt::CTRL | Qt::Key_U)});
    AddCommand(edit, res::ID_NEXT_PHOTO, tr("&Next Photo"),
               {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::CTRL | Qt::Key_Period), QKeySequence(Qt::CTRL | Qt::Key_J)});
    edit->addSeparator();
    AddCommand(edit, res::ID_REVERT, tr("Re&vert"), {QKeySequence(Qt::Key_Escape)});
    AddCommand(edit, res::ID_DELETE_PHOTO, tr("&Delete Photo"), {QKeySequence(Qt::CTRL | Qt::Key_D)});
    edit->addSeparator();
    AddCommand(edit, res::ID_ROTATE_LEFT, tr("Rotate &Left"), {QKeySequence(Qt::CTRL | Qt::Key_L)});
    AddCommand(edit, res::ID_ROTATE_RIGHT, tr("Rotate &Right"), {QKeySequence(Qt::CTRL | Qt::Key_R)});
    AddCommand(edit, res::ID_TOGGLE_NEEDS_WORK, tr("Needs &Work"), {QKeySequence(Qt::CTRL | Qt::Key_W)});
    AddCommand(edit, res::ID_TOGGLE_NUMBERING, tr("&Numbering On/Off"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    AddCommand(edit, res::ID_TOGGLE_FILE_NAME, tr("Toggle &File Name"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    edit->addSeparator();
    AddCommand(edit, res::ID_EDIT_EXTERNALLY, tr("&Edit Externally"), {QKeySequence(Qt::CTRL | Qt::Key_E)});
    AddCommand(nullptr, res::ID_INSERT_RIGHTS_NOTICE, {}, {QKeySequence(Qt::ALT | Qt::Key_C)});
    m_menu->insertMenu(qobject_cast<QMenu*>(m_sortByDate->parent())->menuAction(), edit);

    // The View menu shows the photo's camera data first, then the list's order.
    auto* view = qobject_cast<QMenu*>(m_sortByDate->parent());
    QAction* info =
        AddCommand(nullptr, res::ID_VIEW_EXIF_INFO, tr("View EXIF &Info"), {QKeySequence(Qt::CTRL | Qt::Key_I)});
    view->insertAction(m_sortByDate, info);
    view->insertSeparator(m_sortByDate);

    for (int id : {res::ID_PREVIOUS_PHOTO, res::ID_NEXT_PHOTO, res::ID_DELETE_PHOTO, res::ID_TOGGLE_FILE_NAME,
                   res::ID_SAVE_CHANGES, res::ID_REVERT}) {
        for (auto* button : findChildren<QPushButton*>(ResourceName(id))) {
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (QAction* action = FindControl<QAction>(this, id)) action->trigger();
            });
        }
    }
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
    connect(m_backupMergeTimer, &QTimer::timeout, this, [this] { m_backups.MergeInBackground(); });
    // Every key event asks them, so they are collected once.
    for (QAction* action : findChildren<QAction*>())
        if (!action->shortcuts().isEmpty()) m_shortcutActions.push_back(action);
    ConnectFields();
    LoadEnableFlags();
    UpdateControls();
}

QAction* CPhotoEditDlg::AddCommand(QMenu* menu, int id, const QString& text, const QList<QKeySequence>& keys) {
    auto* action = new QAction(text, menu ? static_cast<QObject*>(menu) : this);
    SetResourceId(action, id);
    action->setShortcuts(keys);
    if (menu) menu->addAction(action);
    else addAction(action);
    connect(action, &QAction::triggered, this, [this, id] {
        switch (id) {
            case res::ID_SAVE_CHANGES: OnSaveChanges(); break;
            case res::ID_PREVIOUS_PHOTO: OnPrevious(); break;
            case res::ID_NEXT_PHOTO: OnNext(); break;
            case res::ID_REVERT: OnRevert(); break;
            case res::ID_DELETE_PHOTO: OnDeletePhoto(); break;
            case res::ID_ROTATE_LEFT: RotateBy(270); break;
            case res::ID_ROTATE_RIGHT: RotateBy(90); break;
            case res::ID_TOGGLE_NEEDS_WORK: OnToggleNeedsWork(); break;
            case res::ID_TOGGLE_NUMBERING: OnToggleNumbering(); break;
            case res::ID_TOGGLE_FILE_NAME: OnToggleFileName(); break;
            case res::ID_EDIT_EXTERNALLY: OnEditExternally(); break;
            case res::ID_INSERT_RIGHTS_NOTICE: OnInsertRightsNotice(); break;
            case res::ID_VIEW_EXIF_INFO: OnViewExifInfo(); break;
            default: break;
        }
    });
    return action;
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

void CPhotoEditDlg::OnPrevious() {
    int current = m_photos.GetCurrent();
    if (current <= 0 || !QuerySaveChanges()) return;
    m_photos.SetCurrent(current - 1);
    OnSelectPhoto();
}

void CPhotoEditDlg::OnNext() {
    int current = m_photos.GetCurrent();
    if (current < 0 || current + 1 >= m_photos.GetCount() || !QuerySaveChanges()) return;
    m_photos.SetCurrent(current + 1);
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
    m_backups.Remove(m_strPath);
    m_backups.SaveIfDirty();
    int index = m_photos.GetCurrent();
    m_photos.RemoveAt(index);
    ShowListStatus();
    m_photos.SetCurrent(std::min(index, m_photos.GetCount() - 1));
    m_nLastSelected = m_photos.GetCurrent();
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
    if (HandleKeypadZoom(key)) return true;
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
