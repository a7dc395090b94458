/*
 * Lays out the Auto-name Format page: a format field, a read-only sample line, and one button for
 * each %-code in kCodeButtons, under four group boxes. Clicking a code button inserts its code
 * into the format field. Every change to the field's text runs ShowSample, which passes the format
 * to the SampleMaker given at construction and shows the result. InitPage loads a format and
 * Format reads it back.
 */
#include "app/opt_format_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/page_fit.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// One code button: its control id, its caption, the code it inserts, an example label, and its
// top-left corner in dialog units.
struct CodeButton {
    int id;
    const char* caption;
    const char* code;
    const char* example;  // beside the button; empty for none
    int x, y;
};

// Two columns in each group: x 14 and x 146.
constexpr CodeButton kCodeButtons[] = {
    {res::IDC_CODE_KEYWORDS, "Keywords (%K)", "%K", "", 14, 61},
    {res::IDC_CODE_CAPTION, "Caption (%C)", "%C", "", 146, 61},
    {res::IDC_CODE_CURSOR, "Place cursor here - %X", "%X", "", 14, 75},
    {res::IDC_CODE_ORIGINAL_NAME, "Original file name - %O", "%O", "", 146, 75},
    {res::IDC_CODE_YEAR, "Year - %Y", "%Y", "eg: 2002", 14, 105},
    {res::IDC_CODE_MONTH, "Month - %M", "%M", "eg: 03", 14, 119},
    {res::IDC_CODE_DAY, "Day - %D", "%D", "eg: 08", 14, 133},
    {res::IDC_CODE_SHORT_YEAR, "Short year - %y", "%y", "eg: 02", 146, 105},
    {res::IDC_CODE_SHORT_MONTH, "Short month - %m", "%m", "eg: 3", 146, 119},
    {res::IDC_CODE_MONTH_NAME, "Month name - %MM", "%MM", "eg: Mar", 146, 133},
    {res::IDC_CODE_SHORT_DAY, "Short day - %d", "%d", "eg: 8", 146, 147},
    {res::IDC_CODE_SEQUENCE, "Next seq number - %S", "%S", "", 14, 179},
    {res::IDC_CODE_ORIGINAL_NUMBER, "Orig file number - %N", "%N", "", 146, 179},
    {res::IDC_CODE_HOUR, "Hour - %h", "%h", "eg: 11", 14, 209},
    {res::IDC_CODE_MINUTE, "Minute -%t", "%t", "eg: 03", 14, 223},
    {res::IDC_CODE_SECOND, "Second - %s", "%s", "eg: 47", 14, 237},
    {res::IDC_CODE_MILITARY_HOUR, "Military Hour - %hh", "%hh", "eg: 23", 146, 209},
    {res::IDC_CODE_AM_PM, "AM/PM - %a", "%a", "eg: AM", 146, 223},
};

// Width in dialog units of a button that has an example beside it. A button without one keeps this
// width plus the 36 units the example would take.
constexpr int kButtonWidth = 88;

}  // namespace

COptFormatPage::COptFormatPage(QWidget* parent, SampleMaker sample) : QWidget(parent), m_sample(std::move(sample)) {
    SetResourceId(this, res::IDD_OPT_FORMAT);
    PlaceControls();
}

void COptFormatPage::PlaceControls() {
    DialogUnits du(this);
    PlaceControl(new QLabel(tr("Format for automatic names:"), this), 0, du.Rect(7, 7, 200, 8));
    m_format = PlaceControl(new QLineEdit(this), res::IDC_NAME_FORMAT, du.Rect(7, 17, 267, 12));
    auto* sampleLabel = PlaceControl(new QLabel(tr("Sample result:"), this), 0, du.Rect(7, 35, 56, 8));
    sampleLabel->adjustSize();
    m_sampleText = PlaceControl(new QLineEdit(this), res::IDC_SAMPLE_RESULT, du.Rect(64, 33, 210, 12));
    // The sample field starts at x 64, but moves right to stay 4 dialog units clear of its label
    // when the translated label is wider.
    m_sampleText->move(std::max(m_sampleText->x(), sampleLabel->geometry().right() + du.X(4)), m_sampleText->y());
    m_sampleText->setReadOnly(true);
    // The sample is for display only, so it takes focus neither by click nor by Tab.
    m_sampleText->setFocusPolicy(Qt::NoFocus);
    const struct { const char* title; int y, h; } groups[] = {
        {" Text codes ", 50, 42}, {" Date codes ", 94, 70}, {"Numbering codes", 168, 28}, {"Time codes", 198, 58},
    };
    for (const auto& g : groups) PlaceControl(new QGroupBox(tr(g.title), this), 0, du.Rect(7, g.y, 246, g.h));
    for (const CodeButton& b : kCodeButtons) {
        auto* button = PlaceControl(new QPushButton(tr(b.caption), this), b.id, du.Rect(b.x, b.y, kButtonWidth + 36, 13));
        if (*b.example) {
            button->resize(du.X(kButtonWidth), button->height());
            PlaceControl(new QLabel(tr(b.example), this), 0, du.Rect(b.x + kButtonWidth + 4, b.y + 3, 36, 8))
                ->adjustSize();
        }
        // A click does not take focus away from the format field, and InsertCode also returns
        // focus to it.
        button->setFocusPolicy(Qt::TabFocus);
        // Each lambda captures its own code pointer, which points at a string literal in the
        // constant table and so stays valid.
        connect(button, &QPushButton::clicked, this, [this, code = b.code] { InsertCode(code); });
    }
    // Tab goes from the format field straight to the first code button.
    setTabOrder(m_format, FindControl<QWidget>(this, kCodeButtons[0].id));
    connect(m_format, &QLineEdit::textChanged, this, &COptFormatPage::ShowSample);
    setMinimumSize(du.Rect(0, 0, 281, 262).size());
    FitPageWidth(this, du);
    // After the page width is fitted, both fields are stretched to end 7 dialog units short of the
    // page's minimum width.
    for (QLineEdit* edit : {m_format, m_sampleText})
        edit->resize(minimumWidth() - du.X(7) - edit->x(), edit->height());
}

void COptFormatPage::InitPage(const std::string& format) {
    m_format->setText(QString::fromStdString(format));
    ShowSample();  // also when the text is the empty one the field starts with
    m_format->raise();
    m_format->setFocus();
}

std::string COptFormatPage::Format() const { return m_format->text().toStdString(); }

void COptFormatPage::InsertCode(const char* code) {
    // Replaces the selection, or goes in at the caret when nothing is selected.
    m_format->insert(QString::fromLatin1(code));
    m_format->setFocus();
}

void COptFormatPage::ShowSample() {
    // Without a SampleMaker, the sample stays empty.
    m_sampleText->setText(m_sample ? QString::fromStdString(m_sample(Format())) : QString());
    m_sampleText->setCursorPosition(0);  // the name's beginning is what the format shapes first
}
