// The mirror between the window's controls and the editing state: the state
// is shown in every control at once, and each control the user edits writes
// into the state alone, so that a field the user left as it was keeps the
// photo's own bytes (a name that is no valid UTF-8, a lone carriage return).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "editor/photo_edit_dlg.h"
#include "metadata/caption_lines.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

QString ToControlText(const std::string& caption) {
    return QString::fromStdString(metadata::CaptionForEditing(caption));
}
std::string FromControlText(const QString& text) { return metadata::CaptionWithCrLf(text.toStdString()); }

QString FromBytes(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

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

void CPhotoEditDlg::ShowState() {
    // What is written here must not read as the user's typing.
    QScopedValueRollback<bool> writing(m_bExchanging, true);
    const editor::FieldSwitches& on = m_state.on;
    ShowBox(this, res::IDC_KEYWORDS_ON, on.keywords);
    ShowBox(this, res::IDC_CAPTION_ON, on.caption);
    ShowBox(this, res::IDC_GRADE_ON, on.grade);
    ShowBox(this, res::IDC_SEQUENCE_ON, on.sequence);
    ShowBox(this, res::IDC_FILE_NAME_ON, on.fileName);
    ShowLine(this, res::IDC_KEYWORDS, m_state.current.keywords);
    ShowLine(this, res::IDC_GRADE, m_state.current.grade);
    ShowLine(this, res::IDC_SEQUENCE, m_state.sequence);
    // The field's length limit applies to typing, never to a name shown.
    FindControl<QLineEdit>(this, res::IDC_FILE_NAME)->setMaxLength(32767);
    ShowLine(this, res::IDC_FILE_NAME, m_state.typedName);
    LimitFileNameField();
    auto* caption = FindControl<QPlainTextEdit>(this, res::IDC_CAPTION);
    if (caption && caption->toPlainText() != ToControlText(m_state.current.caption))
        caption->setPlainText(ToControlText(m_state.current.caption));
    if (!m_preview) return;
    ShowBox(m_preview.get(), res::IDC_NEEDS_WORK, m_state.current.needsWork);
    // The info texts are shown only: nothing types into them.
    ShowLabel(m_preview.get(), res::IDC_DATE_LABEL, m_strDateLabel);
    ShowLabel(m_preview.get(), res::IDC_DATE, m_strDate);
    ShowLabel(m_preview.get(), res::IDC_PIXELS, m_strPixels);
    ShowLabel(m_preview.get(), res::IDC_SIZE, m_strSize);
}

void CPhotoEditDlg::ConnectFields() {
    const std::pair<int, std::string*> lines[] = {{res::IDC_KEYWORDS, &m_state.current.keywords},
                                                  {res::IDC_GRADE, &m_state.current.grade},
                                                  {res::IDC_SEQUENCE, &m_state.sequence}};
    for (auto [id, field] : lines) {
        connect(FindControl<QLineEdit>(this, id), &QLineEdit::textChanged, this, [this, field](const QString& text) {
            if (m_bExchanging) return;
            *field = text.toStdString();
            OnFieldEdited();
        });
    }
    auto* caption = FindControl<QPlainTextEdit>(this, res::IDC_CAPTION);
    caption->setTabChangesFocus(true);
    connect(caption, &QPlainTextEdit::textChanged, this, [this, caption] {
        if (m_bExchanging) return;
        m_state.current.caption = FromControlText(caption->toPlainText());
        OnFieldEdited();
    });
    connect(FindControl<QLineEdit>(this, res::IDC_FILE_NAME), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_bExchanging) return;
        m_state.typedName = text.toStdString();
        UpdateControls();
    });
    for (int id : {res::IDC_KEYWORDS_ON, res::IDC_CAPTION_ON, res::IDC_GRADE_ON, res::IDC_SEQUENCE_ON,
                   res::IDC_FILE_NAME_ON}) {
        connect(FindControl<QCheckBox>(this, id), &QCheckBox::clicked, this, [this, id] { OnEnableBox(id); });
    }
    // Tab and Enter go through the fields in their order before anything else.
    QWidget* previous = m_list;
    for (int id : {res::IDC_KEYWORDS, res::IDC_CAPTION, res::IDC_GRADE, res::IDC_SEQUENCE, res::IDC_FILE_NAME,
                   res::ID_SAVE_CHANGES}) {
        QWidget* next = FindControl<QWidget>(this, id);
        setTabOrder(previous, next);
        previous = next;
    }
}

void CPhotoEditDlg::OnNeedsWorkClicked() {
    if (auto* box = FindControl<QCheckBox>(m_preview.get(), res::IDC_NEEDS_WORK))
        m_state.current.needsWork = box->isChecked();
    UpdateControls();
}
