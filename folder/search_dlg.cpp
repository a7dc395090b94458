/*
 * Builds the search dialog from the criteria remembered in SearchMemory. On Search Now it stores
 * the typed criteria back into that memory, asks the main window to empty its list, and runs the
 * scan hook under a progress window. The nested Observer builds a PhotoMatcher from the saved
 * criteria, judges each photo the scan offers with it, and passes the scan's progress text to the
 * dialog. The count the scan returns picks the message shown. The dialog closes with accept only
 * when photos were found; it stays open when the list was kept, the run did not finish or nothing
 * matched.
 */
#include "folder/search_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "folder/folder_scan.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// QString::toStdString yields UTF-8, the form the criteria are stored and matched in.
std::string ToUtf8(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Keeps the photos that match and lets the progress window's Cancel stop the scan.
class CSearchDlg::Observer : public folder::ScanObserver {
public:
    Observer(CSearchDlg& dialog, const folder::SearchCriteria& criteria) : m_dialog(dialog), m_matcher(criteria) {}
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        // The matcher alone decides, from the path, name and parsed EXIF, whether the scan keeps
        // and lists this photo.
        return m_matcher.MatchesPhoto(found.path, found.name, exif);
    }
    bool OnProgress(const std::string& text) override { return m_dialog.Progress(text); }

private:
    CSearchDlg& m_dialog;
    folder::PhotoMatcher m_matcher;
};

CSearchDlg::CSearchDlg(QWidget* parent, const std::string& folder, SearchMemory& memory, Hooks hooks)
    : CFolderTaskDlg(parent), m_memory(memory), m_hooks(std::move(hooks)) {
    SetResourceId(this, res::IDD_SEARCH);
    setWindowTitle(tr("Search for Photos"));
    DialogUnits du(this);
    // Rectangles are x, y, width and height in dialog units, which DialogUnits turns into this
    // dialog's pixels.
    PlaceControl(new QGroupBox(tr("Folder to search"), this), 0, du.Rect(7, 4, 226, 46));
    AddFolderControls(du, 16, tr("Also search in sub-folders"), res::IDC_SEARCH_SUBFOLDERS,
                      "Select folder to search:");
    // Restores the sub-folder choice from the last search in this run, replacing whatever
    // AddFolderControls set.
    SubfolderBox()->setChecked(memory.includeSubfolders);

    PlaceControl(new QGroupBox(tr("Match any part of a text field"), this), 0, du.Rect(7, 54, 226, 92));
    const folder::SearchCriteria& remembered = memory.criteria;
    // Rows sit 16 units apart (66, 82, 98, 114), each filled with the text remembered for that
    // field.
    m_fileName = AddCriterion(tr("File name:"), res::IDC_SEARCH_FILE_NAME, 66, remembered.fileName);
    m_keywords = AddCriterion(tr("Keywords:"), res::IDC_SEARCH_KEYWORDS, 82, remembered.keywords);
    m_caption = AddCriterion(tr("Caption:"), res::IDC_SEARCH_CAPTION, 98, remembered.caption);
    m_grade = AddCriterion(tr("Grade:"), res::IDC_SEARCH_GRADE, 114, remembered.grade);
    PlaceControl(new QLabel(tr("Note: You can enter \"\" to search for an empty field."), this), 0,
                 du.Rect(14, 131, 212, 10));
    m_needsWork = PlaceControl(new QCheckBox(tr("Look for photos marked \"Needs Work\""), this),
                               res::IDC_SEARCH_NEEDS_WORK, du.Rect(10, 151, 200, 10));
    m_needsWork->setChecked(remembered.needsWork);

    auto* search = PlaceControl(new QPushButton(tr("Search Now"), this), res::IDC_SEARCH_NOW, du.Rect(7, 168, 60, 14));
    auto* cancel = PlaceControl(new QPushButton(tr("Cancel"), this), res::IDCANCEL, du.Rect(90, 168, 60, 14));
    auto* help = PlaceControl(new QPushButton(tr("Help"), this), res::ID_HELP, du.Rect(173, 168, 60, 14));
    // The 189-unit height leaves 7 units below the buttons, which end at 168 + 14 = 182.
    setFixedSize(du.Rect(0, 0, 240, 189).size());

    connect(search, &QPushButton::clicked, this, &CSearchDlg::SearchNow);
    connect(cancel, &QPushButton::clicked, this, &CSearchDlg::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        // Without a help hook the Help button does nothing.
        if (m_hooks.showHelp) m_hooks.showHelp("Folder.htm#SearchForFiles");
    });
    SetStartButton(search);
    SetFolderText(folder);
    m_fileName->setFocus();
}

QLineEdit* CSearchDlg::AddCriterion(const QString& label, int id, int y, const std::string& text) {
    DialogUnits du(this);
    // The label sits 2 units below its edit's top, so its text lines up with the edit's text.
    PlaceControl(new QLabel(label, this), 0, du.Rect(14, y + 2, 50, 8));
    return PlaceControl(new QLineEdit(QString::fromStdString(text), this), id, du.Rect(66, y, 160, 12));
}

void CSearchDlg::SearchNow() {
    // A search already running, or no scan hook, makes the button do nothing.
    if (IsBusy() || !m_hooks.scan) return;
    std::string folder = FolderText();
    // Saved before the list is cleared, so the typed criteria are remembered even when the user
    // keeps the list or the search is stopped; the braces fill SearchCriteria's fields in
    // declaration order.
    m_memory.criteria = {ToUtf8(m_fileName), ToUtf8(m_keywords), ToUtf8(m_caption), ToUtf8(m_grade),
                         m_needsWork->isChecked()};
    m_memory.includeSubfolders = SubfolderBox()->isChecked();
    // A missing clearList hook lets the search go ahead; a false result leaves the dialog open
    // with the list untouched.
    if (m_hooks.clearList && !m_hooks.clearList()) return;
    int found = 0;
    bool finished = RunWithProgress(
        "Searching...",
        [&] {
            // The observer lives only for this one scan, built from the criteria just saved.
            Observer observer(*this, m_memory.criteria);
            found = m_hooks.scan(folder, m_memory.includeSubfolders, observer);
        },
        m_hooks.progressClock);
    // A run that did not finish returns silently and leaves the dialog open.
    if (!finished) return;
    if (found == 0) {
        platform::ShowMessage(parentWidget(), "Search found no photos that matched your criteria.", "No Photos Found",
                              platform::MsgButtons::Ok);
        return;
    }
    platform::ShowMessage(parentWidget(), "Search found " + std::to_string(found) + " matching photo(s).",
                          "Found Photos", platform::MsgButtons::Ok);
    // Only a search that found photos closes the dialog, leaving them in the main window's list.
    accept();
}
