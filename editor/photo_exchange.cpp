// The mirror between the window's controls and its members: decisions read
// every control first, and changes are shown in all of them at once.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "editor/photo_edit_dlg.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

// The caption keeps CR LF line breaks; the edit control knows only LF.
QString ToControlText(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
std::string FromControlText(const QString& text) {
    QString crlf = text;
    return crlf.replace(QLatin1String("\n"), QLatin1String("\r\n")).toStdString();
}

void ExchangeLine(QWidget* owner, int id, std::string& member, bool save) {
    auto* edit = FindControl<QLineEdit>(owner, id);
    if (!edit) return;
    if (save)
        member = edit->text().toStdString();
    else if (edit->text().toStdString() != member)
        edit->setText(QString::fromStdString(member));
}

void ShowLabel(QWidget* owner, int id, const std::string& text) {
    if (auto* label = FindControl<QLabel>(owner, id)) label->setText(QString::fromStdString(text));
}

void ExchangeBox(QWidget* owner, int id, bool& member, bool save) {
    auto* box = FindControl<QCheckBox>(owner, id);
    if (!box) return;
    if (save)
        member = box->isChecked();
    else
        box->setChecked(member);
}

}  // namespace

void CPhotoEditDlg::UpdateData(bool save) {
    // What is written here must not read as the user's typing.
    QScopedValueRollback<bool> writing(m_bExchanging, m_bExchanging || !save);
    ExchangeBox(this, res::IDC_KEYWORDS_ON, m_bKeywordsOn, save);
    ExchangeBox(this, res::IDC_CAPTION_ON, m_bCaptionOn, save);
    ExchangeBox(this, res::IDC_GRADE_ON, m_bGradeOn, save);
    ExchangeBox(this, res::IDC_SEQUENCE_ON, m_bSequenceOn, save);
    ExchangeBox(this, res::IDC_FILE_NAME_ON, m_bFileNameOn, save);
    ExchangeLine(this, res::IDC_KEYWORDS, m_strKeywords, save);
    ExchangeLine(this, res::IDC_GRADE, m_strGrade, save);
    ExchangeLine(this, res::IDC_SEQUENCE, m_strSequence, save);
    // The field's length limit applies to typing, never to a name shown.
    if (!save) FindControl<QLineEdit>(this, res::IDC_FILE_NAME)->setMaxLength(32767);
    ExchangeLine(this, res::IDC_FILE_NAME, m_strFileName, save);
    if (!save) LimitFileNameField();
    if (auto* caption = FindControl<QPlainTextEdit>(this, res::IDC_CAPTION)) {
        if (save)
            m_strCaption = FromControlText(caption->toPlainText());
        else if (FromControlText(caption->toPlainText()) != m_strCaption)
            caption->setPlainText(ToControlText(m_strCaption));
    }
    if (!m_preview) return;
    if (auto* needsWork = FindControl<QCheckBox>(m_preview.get(), res::IDC_NEEDS_WORK)) {
        if (save)
            m_bNeedsWork = needsWork->isChecked();
        else
            needsWork->setChecked(m_bNeedsWork);
    }
    if (save) return;
    // The info texts are shown only: nothing types into them.
    ShowLabel(m_preview.get(), res::IDC_DATE_LABEL, m_strDateLabel);
    ShowLabel(m_preview.get(), res::IDC_DATE, m_strDate);
    ShowLabel(m_preview.get(), res::IDC_PIXELS, m_strPixels);
    ShowLabel(m_preview.get(), res::IDC_SIZE, m_strSize);
}
