/*
 * Builds two fixed-size dialogs laid out in dialog units: one asks whether to repair EXIF data in
 * the listed photos, the other reports photos already repaired. In CRepairDlg, both Yes and No go
 * through Answer. When the remember box is checked, Answer writes "Always" or "Never" into the
 * caller's setting string and calls the saveSettings hook, then closes with IDYES or IDNO. "Learn
 * More..." calls showHelp only when that hook is set. CRepairedDlg shows the names in a read-only
 * text box and closes through OK.
 */
#include "backup/repair_dlg.h"

#include <QCheckBox>
#include <algorithm>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// Names arrive as file-system bytes; decodeName turns them into text the way Qt decodes local file
// names.
QString FromName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

QLabel* CentredText(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

CRepairDlg::CRepairDlg(QWidget* parent, std::string& setting, const std::vector<std::string>& names, Hooks hooks)
    : QDialog(parent), m_setting(setting), m_hooks(std::move(hooks)) {
    SetResourceId(this, res::IDD_REPAIR);
    platform::MakeDialogWindow(this, parent);
    setWindowTitle(tr("Repair Data in Photo Files"));
    DialogUnits du(this);
    PlaceControl(new QLabel(tr("Another program has removed embedded EXIF data from the following photo(s):"), this),
                 res::IDC_REPAIR_MESSAGE, du.Rect(7, 7, 256, 18))
        ->setWordWrap(true);
    auto* list = PlaceControl(new QListWidget(this), res::IDC_REPAIR_FILES, du.Rect(7, 27, 256, 70));
    for (const std::string& name : names) list->addItem(FromName(name));
    // Sorting puts the question's list in alphabetical order, unlike the report below, which keeps
    // the order it was given.
    list->setSortingEnabled(true);
    list->sortItems();
    // With no selection and no focus, the list is display only, and the keyboard goes to the
    // default Yes button.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    CentredText(this, tr("Do you want Vantelo to repair the EXIF data in these photos?"))
        ->setGeometry(du.Rect(7, 100, 256, 18));
    auto* yes = PlaceControl(new QPushButton(tr("Yes"), this), res::IDYES, du.Rect(81, 121, 50, 14));
    yes->setDefault(true);
    auto* no = PlaceControl(new QPushButton(tr("No"), this), res::IDNO, du.Rect(139, 121, 50, 14));
    m_remember = PlaceControl(new QCheckBox(tr("Remember my answer, and don't ask again."), this),
                              res::IDC_REMEMBER_ANSWER, du.Rect(7, 145, 180, 10));
    // The font's average width can fall short of this sentence's.
    m_remember->resize(std::max(m_remember->width(), m_remember->sizeHint().width()), m_remember->height());
    auto* learn = PlaceControl(new QPushButton(tr("Learn More..."), this), res::IDC_REPAIR_LEARN_MORE,
                               du.Rect(203, 143, 60, 14));
    // A remembered "Never" is the value that makes RepairQueue::QueueForRepair refuse every later
    // photo.
    connect(yes, &QPushButton::clicked, this, [this] { Answer(res::IDYES, "Always"); });
    connect(no, &QPushButton::clicked, this, [this] { Answer(res::IDNO, "Never"); });
    connect(learn, &QPushButton::clicked, this, [this] {
        if (m_hooks.showHelp) m_hooks.showHelp("AboutEXIF.htm");
    });
    setFixedSize(du.Rect(0, 0, 270, 164).size());
}

// m_setting refers to the caller's string, so that string must outlive the dialog.
void CRepairDlg::Answer(int result, const char* remembered) {
    if (m_remember->isChecked()) {
        // The setting is changed before saveSettings runs, so the file that hook writes already
        // holds the new answer.
        m_setting = remembered;
        if (m_hooks.saveSettings) m_hooks.saveSettings();
    }
    // done ends exec() with `result`, so the caller sees IDYES or IDNO whether or not the answer
    // was remembered.
    done(result);
}

CRepairedDlg::CRepairedDlg(QWidget* parent, const std::vector<std::string>& names) : QDialog(parent) {
    SetResourceId(this, res::IDD_REPAIRED);
    platform::MakeDialogWindow(this, parent);
    setWindowTitle(tr("Data Repaired in Photo Files"));
    DialogUnits du(this);
    PlaceControl(CentredText(this, tr("Vantelo has automatically repaired EXIF data in the following photo "
                                      "file(s), as you previously requested.")),
                 res::IDC_REPAIRED_MESSAGE, du.Rect(7, 7, 226, 18));
    QString text;
    // One name a line, in repair order.
    for (const std::string& name : names) text += FromName(name) + QLatin1Char('\n');
    PlaceControl(new QPlainTextEdit(text, this), res::IDC_REPAIRED_FILES, du.Rect(7, 29, 226, 80))->setReadOnly(true);
    auto* ok = PlaceControl(new QPushButton(tr("OK"), this), res::IDOK, du.Rect(95, 115, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(du.Rect(0, 0, 240, 136).size());
}
