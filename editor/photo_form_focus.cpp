// The one refresh that decides every control's state, and the focus: which
// field takes it, what of the field it selects, and where Enter sends it.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "app/current_settings.h"
#include "editor/photo_form.h"
#include "editor/settings_rules.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

// The fields in their fixed order; the on, enabled and autoFilled arrays are indexed the same way,
// and the field order for Tab and Enter keeps it.
constexpr int kFieldIds[] = {res::IDC_KEYWORDS, res::IDC_CAPTION, res::IDC_GRADE, res::IDC_SEQUENCE,
                             res::IDC_FILE_NAME};
const QColor kAutoFilledColour(255, 255, 170);
// Typing limit for the file name while the limit setting is on; kNoLimit is QLineEdit's default
// maximum length.
constexpr int kFileNameLimit = 64;
constexpr int kNoLimit = 32767;

// Returns early when the active base colour already matches, so an unchanged field is given no new
// palette on each refresh.
void SetBaseColour(QWidget* field, const QColor& colour) {
    QPalette palette = field->palette();
    if (palette.color(QPalette::Active, QPalette::Base) == colour) return;
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// Pale yellow marks what the program filled in and the user has not saved yet.
void ColourFields(QWidget& window, const editor::EditingState& state, const bool (&enabled)[std::size(kFieldIds)]) {
    editor::EditingRules rules = RulesFromSettings();
    // Grade has no automatic filling, so its entry is always false.
    const bool autoFilled[] = {state.KeywordsCopiedForward(rules), state.CaptionCopiedForward(rules), false,
                               state.SequenceFilledIn(), state.NameFilledIn(rules)};
    for (std::size_t i = 0; i < std::size(kFieldIds); ++i) {
        // A disabled field takes the button colour whether filled in or not; an enabled one is
        // yellow only while auto-filled.
        QColor colour = !enabled[i]    ? QApplication::palette().color(QPalette::Button)
                        : autoFilled[i] ? kAutoFilledColour
                                        : QApplication::palette().color(QPalette::Base);
        SetBaseColour(FindControl<QWidget>(&window, kFieldIds[i]), colour);
    }
}

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

void CPhotoForm::LimitFileNameField() {
    auto* field = FindControl<QLineEdit>(&m_window, res::IDC_FILE_NAME);
    // A limit below the name's own length would cut the name off and rename the photo.
    int limit = CurrentSettings().m_bLimit64 ? std::max<int>(kFileNameLimit, int(field->text().size())) : kNoLimit;
    // With the limit on, a shown 40-character name allows typing up to 64 characters, and a
    // 70-character one stays at 70.
    field->setMaxLength(limit);
}

void CPhotoForm::UpdateControls() {
    bool loaded = m_hooks.photoLoaded();
    bool modified = loaded && m_state.IsModified();
    ListPosition list = m_hooks.listPosition();
    // Finds every object named after the id in the window and the preview, so a menu action and a
    // button of the same number are switched together.
    auto enable = [this](int id, bool on) {
        for (QObject* w : {static_cast<QObject*>(&m_window), static_cast<QObject*>(m_preview)}) {
            if (!w) continue;
            for (QObject* o : w->findChildren<QObject*>(ResourceName(id))) {
                if (!InWindowOf(o, w)) continue;  // a dialog's own control of the same number
                if (auto* widget = qobject_cast<QWidget*>(o)) widget->setEnabled(on);
                else if (auto* action = qobject_cast<QAction*>(o)) action->setEnabled(on);
            }
        }
    };
    FindControl<QWidget>(&m_window, res::IDC_PHOTO_LIST)->setEnabled(list.count > 0);
    enable(res::ID_PREVIOUS_PHOTO, list.current > 0);
    // Next needs a photo after the current one: with count 5, current 4 disables it, and current
    // -1 (none) disables both Previous and Next.
    enable(res::ID_NEXT_PHOTO, list.current >= 0 && list.current < list.count - 1);
    for (int id : {res::ID_EDIT_EXTERNALLY, res::ID_DELETE_PHOTO, res::ID_ROTATE_RIGHT, res::ID_ROTATE_LEFT,
                   res::IDC_NEEDS_WORK, res::ID_TOGGLE_NEEDS_WORK})
        enable(id, loaded);
    enable(res::ID_SAVE_CHANGES, loaded && modified);
    enable(res::ID_REVERT, modified);
    const bool on[] = {m_state.on.keywords, m_state.on.caption, m_state.on.grade, m_state.on.sequence, m_state.on.fileName};
    bool enabled[std::size(kFieldIds)];
    // Rebuilt on each refresh from the enabled fields only: with Caption and Sequence off and a
    // photo loaded it is keywords, grade, file name; with no photo it is empty.
    m_aFieldOrder.clear();
    for (std::size_t i = 0; i < std::size(kFieldIds); ++i) {
        enabled[i] = loaded && on[i];
        enable(kFieldIds[i], enabled[i]);
        if (enabled[i]) m_aFieldOrder.push_back(kFieldIds[i]);
    }
    enable(res::ID_TOGGLE_FILE_NAME, loaded && m_state.on.fileName);
    enable(res::ID_VIEW_EXIF_INFO, m_hooks.canViewExifInfo());
    if (auto* save = FindControl<QPushButton>(&m_window, res::ID_SAVE_CHANGES)) save->setText(tr("&Save Changes"));
    // Recorded after enabling, as the focus may have left a field just disabled.
    m_nFocusId = FocusedControlId();
    ColourFields(m_window, m_state, enabled);
}

// Positions from the formatter count bytes; the field counts characters.
int CPhotoForm::FileNameCharPosition(int bytes) const {
    // Decodes only the first bytes: for "é.jpg", where é takes two bytes, byte position 2 becomes
    // character 1.
    return int(QString::fromUtf8(m_state.typedName.data(), std::min<qsizetype>(bytes, qsizetype(m_state.typedName.size()))).size());
}

int CPhotoForm::FocusedControlId() const {
    QWidget* focus = m_window.focusWidget();
    if (!focus) return 0;
    QString name = focus->objectName();
    // Controls are named "id" followed by their number; any other focused widget counts as 0.
    return name.startsWith(QLatin1String("id")) ? name.mid(2).toInt() : 0;
}

void CPhotoForm::FocusFirstField() {
    if (!m_aFieldOrder.empty()) FocusField(m_aFieldOrder.front());
}

void CPhotoForm::FocusField(int id) {
    QWidget* control = FindControl<QWidget>(&m_window, id);
    if (!control) return;
    control->setFocus();
    if (auto* caption = qobject_cast<QPlainTextEdit*>(control)) {
        caption->moveCursor(QTextCursor::End);
        if (!caption->toPlainText().isEmpty()) caption->selectAll();
    } else if (id == res::IDC_FILE_NAME) {
        auto* field = static_cast<QLineEdit*>(control);
        editor::AutoName selection;
        // The hook is asked only while the field still holds the last automatic name untouched;
        // ShowState then refreshes the field from the state.
        if (CurrentSettings().m_bAutoName && m_state.typedName == m_state.lastAutoName) {
            selection = m_hooks.nameSelection();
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
    // Refreshing afterwards records the new focus and the colours.
    UpdateControls();
}

bool CPhotoForm::IsLastEnabledField(int id) const { return !m_aFieldOrder.empty() && m_aFieldOrder.back() == id; }

void CPhotoForm::OnFocusIn(QObject* watched, Qt::FocusReason reason) {
    // Keywords and Caption are usually typed over whole.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) return;
    // Only keyboard moves select everything; a mouse click keeps the caret where it landed.
    if (auto* caption = qobject_cast<QPlainTextEdit*>(watched)) caption->selectAll();
    else if (watched == FindControl<QLineEdit>(&m_window, res::IDC_KEYWORDS)) static_cast<QLineEdit*>(watched)->selectAll();
}

// Tab or Enter into the file name selects its editable part, once the focus has moved.
void CPhotoForm::OnNavigationKey(const QKeyEvent* key) {
    // Restarting the timer lets the focus move first; the timer then acts only if the file name
    // ends up focused.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || IsEnterKey(key->key()))
        m_selectFileNameTimer->start();
}

bool CPhotoForm::HandleEnterKey(QObject* watched, QKeyEvent* key) {
    // Returning true consumes the key; without a photo every Enter is swallowed.
    if (!m_hooks.photoLoaded()) return true;
    // The keypad flag is dropped so keypad Enter acts like Return with the same modifiers.
    Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    int focus = FocusedControlId();
    // Ctrl+Enter asks to save even when nothing is modified; what happens then is up to the hook.
    if (mods & Qt::ControlModifier) {
        m_hooks.save();
        return true;
    }
    if (mods & Qt::ShiftModifier) {
        // A line break in the caption; elsewhere the default button, Save.
        if (auto* caption = qobject_cast<QPlainTextEdit*>(watched)) {
            caption->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (m_hooks.photoLoaded() && m_state.IsModified()) m_hooks.save();
        return true;
    }
    // Enter on the last enabled field saves: with keywords, caption and grade enabled, Enter in
    // grade saves and Enter in keywords moves on.
    if (IsLastEnabledField(focus)) {
        m_hooks.save();
        return true;
    }
    auto at = std::find(m_aFieldOrder.begin(), m_aFieldOrder.end(), focus);
    // A focus outside the field order lets the control take the key itself.
    if (at == m_aFieldOrder.end() || focus == res::IDC_FILE_NAME) return false;
    m_hooks.focusNext();
    return true;
}
