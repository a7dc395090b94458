// The commands on the current photo: Revert, Previous and Next, Delete, Needs
// Work and the file-name toggle, and the keys that reach the window first.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "editor/photo_edit_dlg.h"
#include "platform/desktop.h"
#include "platform/prompts.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {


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

void CPhotoEditDlg::OnRevert() {
    m_state.Revert();
    if (IsPhotoLoaded()) {
        m_photo.Show(m_state.rotation);
        m_preview->Frame()->repaint();
    }
    m_form.ShowState();
    if (auto* next = FindControl<QWidget>(this, res::ID_NEXT_PHOTO)) next->setFocus();
    UpdateAutoName();
    m_form.UpdateControls();
    m_form.FocusFirstField();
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
    m_form.ShowState();
    m_form.UpdateControls();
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

void CPhotoEditDlg::OnToggleFileName() {
    if (!IsPhotoLoaded() || !m_state.on.fileName) return;
    auto* field = FindControl<QLineEdit>(this, res::IDC_FILE_NAME);
    field->setFocus();
    editor::AutoName generated;
    if (m_state.typedName != m_state.LoadedName()) {
        m_state.typedName = m_state.LoadedName();
    } else {
        generated = MakeAutoName({.wantSelection = true, .noPrevRules = true});
        m_state.typedName = generated.name;
        m_state.lastAutoName = generated.name;
    }
    m_form.ShowState();
    field->end(false);
    if (generated.hasSelection) {
        int from = m_form.FileNameCharPosition(generated.selStart);
        field->setSelection(from, m_form.FileNameCharPosition(generated.selEnd) - from);
    } else {
        qsizetype dot = field->text().lastIndexOf(QLatin1Char('.'));
        field->setCursorPosition(dot < 0 ? 0 : int(dot));
    }
    m_form.UpdateControls();
}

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
        m_form.OnFocusIn(watched, static_cast<QFocusEvent*>(event)->reason());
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
    m_form.OnNavigationKey(key);
    if (key->key() == Qt::Key_S && (key->modifiers() & Qt::ControlModifier) && !(key->modifiers() & Qt::ShiftModifier)) {
        OnSaveChanges();
        return true;
    }
    return IsEnterKey(key->key()) && m_form.HandleEnterKey(watched, key);
}
