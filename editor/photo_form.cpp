// The mirror between the window's controls and the editing state: the state
// is shown in every control at once, and each control the user edits writes
// into the state alone, so that a field the user left as it was keeps the
// photo's own bytes (a name that is no valid UTF-8, a lone carriage return).
// The enable boxes and Numbering switch fields on and off.
#include "editor/photo_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "imaging/photo_info.h"
#include "metadata/caption_lines.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

// Delay between a Tab or Enter key and the file-name selection, so the focus has settled on its
// new field first; see OnNavigationKey.
constexpr int kSelectFileNameDelayMs = 100;

// Ties an enable box to the field it switches and to the member of FieldSwitches that holds its
// setting.
struct EnableBox {
    int boxId;
    int fieldId;
    bool editor::FieldSwitches::*flag;
};

// Caption text for the control; FromControlText turns the control's text back into the CR LF form
// that FieldsOf gives a loaded photo.
QString ToControlText(const std::string& caption) {
    return QString::fromStdString(metadata::CaptionForEditing(caption));
}
std::string FromControlText(const QString& text) { return metadata::CaptionWithCrLf(text.toStdString()); }

// Decodes the bytes as UTF-8; Qt turns invalid sequences into replacement characters, which is why
// the state is written only from the user's edits.
QString FromBytes(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Writes only when the text differs, so a field already showing the value keeps its cursor and
// selection.
void ShowLine(QWidget* owner, int id, const std::string& text) {
    auto* edit = FindControl<QLineEdit>(owner, id);
    if (edit && edit->text() != FromBytes(text)) edit->setText(FromBytes(text));
}

void ShowLabel(QWidget* owner, int id, const std::string& text) {
    if (auto* label = FindControl<QLabel>(owner, id)) label->setText(QString::fromStdString(text));
}

void ShowBox(QWidget* owner, int id, bool on) {
    if (auto* box = FindControl<QCheckBox>(owner, id)) box->setChecked(on);
}

}  // namespace

CPhotoForm::CPhotoForm(QWidget& window, editor::EditingState& state, Hooks hooks)
    : m_window(window), m_state(state), m_hooks(std::move(hooks)) {
    // Single-shot: each Tab or Enter restarts it, and when it fires it reselects the file name
    // only if that field ended up with the focus.
    m_selectFileNameTimer = new QTimer(this);
    m_selectFileNameTimer->setSingleShot(true);
    m_selectFileNameTimer->setInterval(kSelectFileNameDelayMs);
    connect(m_selectFileNameTimer, &QTimer::timeout, this, [this] {
        if (FocusedControlId() == res::IDC_FILE_NAME) FocusField(res::IDC_FILE_NAME);
    });
}

// Must follow the window's and the preview's controls: fields are looked up by number, ShowState
// needs m_preview to fill the preview's box and texts, and UpdateControls builds the first field
// order.
void CPhotoForm::Connect(QWidget* preview) {
    m_preview = preview;
    ConnectFields();
    LoadEnableFlags();
    UpdateControls();
}

void CPhotoForm::ShowState() {
    // What is written here must not read as the user's typing.
    QScopedValueRollback<bool> writing(m_bExchanging, true);
    const editor::FieldSwitches& on = m_state.on;
    ShowBox(&m_window, res::IDC_KEYWORDS_ON, on.keywords);
    ShowBox(&m_window, res::IDC_CAPTION_ON, on.caption);
    ShowBox(&m_window, res::IDC_GRADE_ON, on.grade);
    ShowBox(&m_window, res::IDC_SEQUENCE_ON, on.sequence);
    ShowBox(&m_window, res::IDC_FILE_NAME_ON, on.fileName);
    ShowLine(&m_window, res::IDC_KEYWORDS, m_state.current.keywords);
    ShowLine(&m_window, res::IDC_GRADE, m_state.current.grade);
    ShowLine(&m_window, res::IDC_SEQUENCE, m_state.sequence);
    // The field's length limit applies to typing, never to a name shown.
    FindControl<QLineEdit>(&m_window, res::IDC_FILE_NAME)->setMaxLength(32767);
    // The limit is raised just before, so setText cannot cut a long name short; LimitFileNameField
    // then sets the typing limit to at least the shown name's length.
    ShowLine(&m_window, res::IDC_FILE_NAME, m_state.typedName);
    LimitFileNameField();
    auto* caption = FindControl<QPlainTextEdit>(&m_window, res::IDC_CAPTION);
    if (caption && caption->toPlainText() != ToControlText(m_state.current.caption))
        caption->setPlainText(ToControlText(m_state.current.caption));
    // Before Connect there is no preview; the main window's fields are still shown.
    if (!m_preview) return;
    ShowBox(m_preview, res::IDC_NEEDS_WORK, m_state.current.needsWork);
    // The info texts are shown only: nothing types into them.
    ShowLabel(m_preview, res::IDC_DATE_LABEL, m_strDateLabel);
    ShowLabel(m_preview, res::IDC_DATE, m_strDate);
    ShowLabel(m_preview, res::IDC_PIXELS, m_strPixels);
    ShowLabel(m_preview, res::IDC_SIZE, m_strSize);
}

void CPhotoForm::SetPhotoInfo(const PhotoInfo& info) {
    m_strDateLabel = info.dateLabel;
    m_strDate = info.dateText;
    m_strPixels = info.pixelsText;
    m_strSize = info.sizeText;
}

// The date label keeps its last text; only the values are emptied.
void CPhotoForm::ClearPhotoInfo() {
    m_strDate.clear();
    m_strPixels.clear();
    m_strSize.clear();
}

void CPhotoForm::ConnectFields() {
    // Each edit line writes straight into its own string in the editing state through the pointer
    // captured here.
    const std::pair<int, std::string*> lines[] = {{res::IDC_KEYWORDS, &m_state.current.keywords},
                                                  {res::IDC_GRADE, &m_state.current.grade},
                                                  {res::IDC_SEQUENCE, &m_state.sequence}};
    for (auto [id, field] : lines) {
        connect(FindControl<QLineEdit>(&m_window, id), &QLineEdit::textChanged, this, [this, field](const QString& text) {
            // Change signals caused by ShowState are ignored, so only the user's typing alters the
            // state.
            if (m_bExchanging) return;
            *field = text.toStdString();
            OnFieldEdited();
        });
    }
    auto* caption = FindControl<QPlainTextEdit>(&m_window, res::IDC_CAPTION);
    caption->setTabChangesFocus(true);
    connect(caption, &QPlainTextEdit::textChanged, this, [this, caption] {
        if (m_bExchanging) return;
        m_state.current.caption = FromControlText(caption->toPlainText());
        OnFieldEdited();
    });
    // Typing the file name refreshes the controls but does not ask for a new automatic name,
    // unlike the other fields.
    connect(FindControl<QLineEdit>(&m_window, res::IDC_FILE_NAME), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_bExchanging) return;
        m_state.typedName = text.toStdString();
        UpdateControls();
    });
    for (int id : {res::IDC_KEYWORDS_ON, res::IDC_CAPTION_ON, res::IDC_GRADE_ON, res::IDC_SEQUENCE_ON,
                   res::IDC_FILE_NAME_ON}) {
        connect(FindControl<QCheckBox>(&m_window, id), &QCheckBox::clicked, this, [this, id] { OnEnableBox(id); });
    }
    // Tab and Enter go through the fields in their order before anything else.
    QWidget* previous = FindControl<QWidget>(&m_window, res::IDC_PHOTO_LIST);
    for (int id : {res::IDC_KEYWORDS, res::IDC_CAPTION, res::IDC_GRADE, res::IDC_SEQUENCE, res::IDC_FILE_NAME,
                   res::ID_SAVE_CHANGES}) {
        QWidget* next = FindControl<QWidget>(&m_window, id);
        // Chains the photo list, then each field, then the Save button, in that order, for Tab and
        // Shift+Tab.
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

// The automatic name is rebuilt first so the refresh that follows enables and colours against the
// new name.
void CPhotoForm::OnFieldEdited() {
    m_hooks.updateAutoName();
    UpdateControls();
}

void CPhotoForm::OnNeedsWorkClicked() {
    if (auto* box = FindControl<QCheckBox>(m_preview, res::IDC_NEEDS_WORK)) m_state.current.needsWork = box->isChecked();
    UpdateControls();
}

// Takes the five switches from the settings and shows them; nothing is written back here.
void CPhotoForm::LoadEnableFlags() {
    const AppSettings& settings = CurrentSettings();
    m_state.on.keywords = settings.m_bKeywordsOn;
    m_state.on.caption = settings.m_bCaptionOn;
    m_state.on.grade = settings.m_bGradeOn;
    m_state.on.sequence = settings.m_bSequenceOn;
    m_state.on.fileName = settings.m_bFileNameOn;
    ShowState();
}

void CPhotoForm::StoreEnableFlags() {
    AppSettings& settings = CurrentSettings();
    settings.m_bKeywordsOn = m_state.on.keywords;
    settings.m_bCaptionOn = m_state.on.caption;
    settings.m_bGradeOn = m_state.on.grade;
    settings.m_bSequenceOn = m_state.on.sequence;
    settings.m_bFileNameOn = m_state.on.fileName;
    // Without an application instance the switches change in memory only.
    if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
}

void CPhotoForm::OnEnableBox(int id) {
    static const EnableBox kBoxes[] = {
        {res::IDC_KEYWORDS_ON, res::IDC_KEYWORDS, &editor::FieldSwitches::keywords},
        {res::IDC_CAPTION_ON, res::IDC_CAPTION, &editor::FieldSwitches::caption},
        {res::IDC_GRADE_ON, res::IDC_GRADE, &editor::FieldSwitches::grade},
        {res::IDC_SEQUENCE_ON, res::IDC_SEQUENCE, &editor::FieldSwitches::sequence},
        {res::IDC_FILE_NAME_ON, res::IDC_FILE_NAME, &editor::FieldSwitches::fileName},
    };
    // The table holds every box id that ConnectFields connects, so each click finds its row.
    const EnableBox* box = std::find_if(std::begin(kBoxes), std::end(kBoxes), [id](auto& b) { return b.boxId == id; });
    m_state.on.*(box->flag) = FindControl<QCheckBox>(&m_window, id)->isChecked();
    if (!m_hooks.photoLoaded()) UpdateControls();  // shown, but neither acted on nor stored
    else MoveFocusAfterSwitch(box->fieldId, box->flag);
    // Only the file-name box has more to do: switched on, the automatic name is filled in;
    // switched off, the typed name goes back to the name the photo was loaded with and is shown.
    if (id != res::IDC_FILE_NAME_ON) return;
    if (m_state.on.fileName) {
        m_hooks.updateAutoName();
    } else {
        m_state.typedName = m_state.LoadedName();
        ShowState();
    }
    UpdateControls();
}

// Stores the switch; a field switched on takes the focus, one switched off
// while it had it hands it on.
void CPhotoForm::MoveFocusAfterSwitch(int fieldId, bool editor::FieldSwitches::*flag) {
    // The field after the switched one in the order before the switch, wrapping round.
    int following = 0;
    // Worked out before UpdateControls rebuilds the order: with keywords, caption and grade
    // enabled and caption switched, following is grade; switching grade gives keywords.
    if (auto at = std::find(m_aFieldOrder.begin(), m_aFieldOrder.end(), fieldId); at != m_aFieldOrder.end())
        following = std::next(at) != m_aFieldOrder.end() ? *std::next(at) : m_aFieldOrder.front();
    // Read before the refresh, since disabling the focused field can move the focus and
    // UpdateControls then records the new one.
    int hadFocus = m_nFocusId;
    m_hooks.updateAutoName();
    UpdateControls();
    StoreEnableFlags();
    bool nowOn = m_state.on.*flag;
    int focus = hadFocus;
    // Switched off while focused: the focus goes to the following field, or, when the field was
    // the only one, to the first of the new order if any is left.
    if (hadFocus == fieldId && !nowOn) {
        focus = following != fieldId ? following : 0;
        if (!focus && !m_aFieldOrder.empty()) focus = m_aFieldOrder.front();
    } else if (hadFocus != fieldId && nowOn) {
        focus = fieldId;
        // Numbering switched on starts at 1, treated as an edit so the automatic name takes the
        // number in.
        if (focus == res::IDC_SEQUENCE) {
            m_state.sequence.assign(1, '1');  // not = "1", which trips a false GCC 12 warning
            ShowState();
            OnFieldEdited();
        }
    }
    if (focus) FocusField(focus);
}

// setChecked does not emit clicked, so the click handler is run by hand after flipping the box.
void CPhotoForm::OnToggleNumbering() {
    auto* box = FindControl<QCheckBox>(&m_window, res::IDC_SEQUENCE_ON);
    box->setChecked(!box->isChecked());
    OnEnableBox(res::IDC_SEQUENCE_ON);
}
