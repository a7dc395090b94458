#include "backup/repair_dlg.h"

#include <QCheckBox>
#include <algorithm>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/photo_app.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

QString FromName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

QLabel* CentredText(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

void ShowAboutExifHelp() {
    if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp("AboutEXIF.htm", false);
}

CRepairDlg::CRepairDlg(QWidget* parent, std::string& setting, const std::vector<std::string>& names,
                       std::function<void()> saveSettings)
    : QDialog(parent), m_setting(setting), m_saveSettings(std::move(saveSettings)) {
    SetResourceId(this, res::IDD_REPAIR);
    setWindowTitle(tr("Repair Data in Photo Files"));
    DialogUnits du(this);
    auto* message = new QLabel(
        tr("Another program has removed embedded EXIF data from the following photo(s):"), this);
    message->setWordWrap(true);
    SetResourceId(message, res::IDC_REPAIR_MESSAGE);
    message->setGeometry(du.Rect(7, 7, 256, 18));
    auto* list = new QListWidget(this);
    SetResourceId(list, res::IDC_REPAIR_FILES);
    for (const std::string& name : names) list->addItem(FromName(name));
    list->setSortingEnabled(true);
    list->sortItems();
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setGeometry(du.Rect(7, 27, 256, 70));
    list->setFocusPolicy(Qt::NoFocus);
    CentredText(this, tr("Do you want Vantelo to repair the EXIF data in these photos?"))
        ->setGeometry(du.Rect(7, 100, 256, 18));
    auto* yes = new QPushButton(tr("Yes"), this);
    SetResourceId(yes, res::IDYES);
    yes->setDefault(true);
    yes->setGeometry(du.Rect(81, 121, 50, 14));
    auto* no = new QPushButton(tr("No"), this);
    SetResourceId(no, res::IDNO);
    no->setGeometry(du.Rect(139, 121, 50, 14));
    m_remember = new QCheckBox(tr("Remember my answer, and don't ask again."), this);
    SetResourceId(m_remember, res::IDC_REMEMBER_ANSWER);
    m_remember->setGeometry(du.Rect(7, 145, 180, 10));
    // The font's average width can fall short of this sentence's.
    m_remember->resize(std::max(m_remember->width(), m_remember->sizeHint().width()), m_remember->height());
    auto* learn = new QPushButton(tr("Learn More..."), this);
    SetResourceId(learn, res::IDC_REPAIR_LEARN_MORE);
    learn->setGeometry(du.Rect(203, 143, 60, 14));
    connect(yes, &QPushButton::clicked, this, [this] { Answer(res::IDYES, "Always"); });
    connect(no, &QPushButton::clicked, this, [this] { Answer(res::IDNO, "Never"); });
    connect(learn, &QPushButton::clicked, this, &ShowAboutExifHelp);
    setFixedSize(du.Rect(0, 0, 270, 164).size());
}

void CRepairDlg::Answer(int result, const char* remembered) {
    if (m_remember->isChecked()) {
        m_setting = remembered;
        if (m_saveSettings) m_saveSettings();
    }
    done(result);
}

CRepairedDlg::CRepairedDlg(QWidget* parent, const std::vector<std::string>& names) : QDialog(parent) {
    SetResourceId(this, res::IDD_REPAIRED);
    setWindowTitle(tr("Data Repaired in Photo Files"));
    DialogUnits du(this);
    QLabel* message = CentredText(this, tr("Vantelo has automatically repaired EXIF data in the following photo "
                                           "file(s), as you previously requested."));
    SetResourceId(message, res::IDC_REPAIRED_MESSAGE);
    message->setGeometry(du.Rect(7, 7, 226, 18));
    QString text;
    // One name a line, in repair order.
    for (const std::string& name : names) text += FromName(name) + QLatin1Char('\n');
    auto* files = new QPlainTextEdit(text, this);
    SetResourceId(files, res::IDC_REPAIRED_FILES);
    files->setReadOnly(true);
    files->setGeometry(du.Rect(7, 29, 226, 80));
    auto* ok = new QPushButton(tr("OK"), this);
    SetResourceId(ok, res::IDOK);
    ok->setDefault(true);
    ok->setGeometry(du.Rect(95, 115, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(du.Rect(0, 0, 240, 136).size());
}
