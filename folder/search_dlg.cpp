#include "folder/search_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/photo_app.h"
#include "folder/browse_for_folder.h"
#include "folder/folder_scan.h"
#include "folder/progress_dlg.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToUtf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Keeps the photos that match and lets the progress window's Cancel stop the scan.
class CSearchDlg::Observer : public folder::ScanObserver {
public:
    Observer(CSearchDlg& dialog, const folder::SearchCriteria& criteria) : m_dialog(dialog), m_matcher(criteria) {}
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        return m_matcher.Matches(found.name, exif);
    }
    bool OnProgress(const std::string& text) override {
        m_dialog.m_progress->SetText(text);
        QCoreApplication::processEvents();
        m_dialog.m_cancelled = m_dialog.m_progress->IsCancelled();
        return m_dialog.m_cancelled;
    }

private:
    CSearchDlg& m_dialog;
    folder::PhotoMatcher m_matcher;
};

CSearchDlg::CSearchDlg(QWidget* parent, const std::string& folder, SearchMemory& memory, Hooks hooks)
    : QDialog(parent), m_memory(memory), m_hooks(std::move(hooks)) {
    SetResourceId(this, res::IDD_SEARCH);
    setWindowTitle(tr("Search for Photos"));
    DialogUnits du(this);
    (new QGroupBox(tr("Folder to search"), this))->setGeometry(du.Rect(7, 4, 226, 46));
    m_folder = new QLineEdit(this);
    SetResourceId(m_folder, res::IDC_TARGET_FOLDER);
    m_folder->setReadOnly(true);
    m_folder->setGeometry(du.Rect(14, 16, 188, 12));
    auto* choose = new QPushButton(tr("..."), this);
    SetResourceId(choose, res::IDC_CHOOSE_FOLDER);
    choose->setGeometry(du.Rect(206, 16, 20, 12));
    m_subfolders = new QCheckBox(tr("Also search in sub-folders"), this);
    SetResourceId(m_subfolders, res::IDC_SEARCH_SUBFOLDERS);
    m_subfolders->setChecked(memory.includeSubfolders);
    m_subfolders->setGeometry(du.Rect(14, 33, 150, 10));

    (new QGroupBox(tr("Match any part of a text field"), this))->setGeometry(du.Rect(7, 54, 226, 92));
    const folder::SearchCriteria& remembered = memory.criteria;
    m_fileName = AddCriterion(tr("File name:"), res::IDC_SEARCH_FILE_NAME, 66, remembered.fileName);
    m_keywords = AddCriterion(tr("Keywords:"), res::IDC_SEARCH_KEYWORDS, 82, remembered.keywords);
    m_caption = AddCriterion(tr("Caption:"), res::IDC_SEARCH_CAPTION, 98, remembered.caption);
    m_grade = AddCriterion(tr("Grade:"), res::IDC_SEARCH_GRADE, 114, remembered.grade);
    (new QLabel(tr("Note: You can enter \"\" to search for an empty field."), this))
        ->setGeometry(du.Rect(14, 131, 212, 10));
    m_needsWork = new QCheckBox(tr("Look for photos marked \"Needs Work\""), this);
    SetResourceId(m_needsWork, res::IDC_SEARCH_NEEDS_WORK);
    m_needsWork->setChecked(remembered.needsWork);
    m_needsWork->setGeometry(du.Rect(10, 151, 200, 10));

    m_search = new QPushButton(tr("Search Now"), this);
    SetResourceId(m_search, res::IDC_SEARCH_NOW);
    m_search->setDefault(true);
    m_search->setGeometry(du.Rect(7, 168, 60, 14));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    SetResourceId(cancel, res::IDCANCEL);
    cancel->setGeometry(du.Rect(90, 168, 60, 14));
    auto* help = new QPushButton(tr("Help"), this);
    SetResourceId(help, res::ID_HELP);
    help->setGeometry(du.Rect(173, 168, 60, 14));
    setFixedSize(du.Rect(0, 0, 240, 189).size());

    connect(choose, &QPushButton::clicked, this, &CSearchDlg::ChooseFolder);
    connect(m_search, &QPushButton::clicked, this, &CSearchDlg::SearchNow);
    connect(cancel, &QPushButton::clicked, this, &CSearchDlg::reject);
    connect(help, &QPushButton::clicked, this, [] {
        if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp("Folder.htm#SearchForFiles", false);
    });
    SetFolderText(folder);
    m_fileName->setFocus();
}

QLineEdit* CSearchDlg::AddCriterion(const QString& label, int id, int y, const std::string& text) {
    DialogUnits du(this);
    (new QLabel(label, this))->setGeometry(du.Rect(14, y + 2, 50, 8));
    auto* edit = new QLineEdit(QString::fromStdString(text), this);
    SetResourceId(edit, id);
    edit->setGeometry(du.Rect(66, y, 160, 12));
    return edit;
}

void CSearchDlg::SetFolderText(const std::string& folder) {
    m_folder->setText(FromPath(folder));
    m_folder->selectAll();  // which also brings the folder's end into view
    UpdateEnabling();
}

void CSearchDlg::UpdateEnabling() {
    bool haveFolder = !m_folder->text().isEmpty();
    m_subfolders->setEnabled(haveFolder);
    m_search->setEnabled(haveFolder);
}

void CSearchDlg::ChooseFolder() {
    std::string folder = BrowseForFolder(this, "Select folder to search:", false);
    if (!folder.empty()) SetFolderText(folder);
}

void CSearchDlg::reject() {
    if (!m_busy) QDialog::reject();
}

void CSearchDlg::SearchNow() {
    if (m_busy || !m_hooks.scan) return;
    std::string folder = QFile::encodeName(m_folder->text()).toStdString();
    m_memory.criteria = {ToUtf8(m_fileName), ToUtf8(m_keywords), ToUtf8(m_caption), ToUtf8(m_grade),
                         m_needsWork->isChecked()};
    m_memory.includeSubfolders = m_subfolders->isChecked();
    if (m_hooks.clearList) m_hooks.clearList();
    int found = 0;
    {
        CProgressDlg progress(this, m_hooks.progressClock);
        progress.SetCaption("Searching...");
        m_progress = &progress;
        setEnabled(false);
        m_busy = true;
        m_cancelled = false;
        Observer observer(*this, m_memory.criteria);
        found = m_hooks.scan(folder, m_memory.includeSubfolders, observer);
        setEnabled(true);
        progress.Finish();
        m_progress = nullptr;
    }
    m_busy = false;
    if (m_cancelled) return;
    if (found == 0) {
        platform::ShowMessage(parentWidget(), "Search found no photos that matched your criteria.", "No Photos Found",
                              platform::MsgButtons::Ok);
        return;
    }
    platform::ShowMessage(parentWidget(), "Search found " + std::to_string(found) + " matching photo(s).",
                          "Found Photos", platform::MsgButtons::Ok);
    accept();
}
