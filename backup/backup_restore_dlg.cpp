/*
 * Builds a fixed-size dialog, laid out in dialog units, where the user names a folder and whether
 * its sub-folders count too. Process runs the main window's scan hook with an Observer that lists
 * nothing and only counts new backups, queued repairs, restorations and failures. For the length
 * of the scan, the restore setting is swapped for the no-confirm value, the dialog is disabled,
 * and m_busy blocks a second run and reject. The Observer drives the progress dialog and picks up
 * its cancel state. Unless the run was cancelled, the counts become the report shown just before
 * the dialog is accepted.
 */
#include "backup/backup_restore_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/photo_app.h"
#include "backup/repair_dlg.h"
#include "folder/browse_for_folder.h"
#include "folder/folder_scan.h"
#include "folder/progress_dlg.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// Turns a path in the local file-name encoding into a QString; ProcessFolder turns the text back
// with QFile::encodeName.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

// Lists nothing and counts what the scan and the repair step did.
class CBackupRestoreDlg::Observer : public folder::ScanObserver {
public:
    explicit Observer(CBackupRestoreDlg& dialog) : m_dialog(dialog) {}
    // Returning false keeps every photo out of any list: only the counting hooks matter here.
    bool AcceptPhoto(const folder::FoundFile&, const metadata::ExifData&) override { return false; }
    bool OnProgress(const std::string& text) override {
        m_dialog.m_progress->SetText(text);
        // Lets the progress dialog repaint and its cancel button react while the scan holds the
        // event loop.
        QCoreApplication::processEvents();
        // Kept in m_cancelled so that ProcessFolder skips the report once the scan returns.
        m_dialog.m_cancelled = m_dialog.m_progress->IsCancelled();
        return m_dialog.m_cancelled;
    }
    void OnBackupUpdated(const std::string&) override { ++m_dialog.m_counts.newBackedUp; }
    void OnRepairQueued(const std::string&) override { ++m_dialog.m_counts.missing; }
    void OnPhotoRepaired(const std::string&) override { ++m_dialog.m_counts.restored; }
    void OnRepairFailed(const std::string&) override { ++m_dialog.m_counts.failed; }

private:
    CBackupRestoreDlg& m_dialog;
};

CBackupRestoreDlg::CBackupRestoreDlg(QWidget* parent, const std::string& folder, Hooks hooks)
    : QDialog(parent), m_hooks(std::move(hooks)) {
    SetResourceId(this, res::IDD_BACKUP_RESTORE);
    setWindowTitle(tr("Backup/Restore EXIF Information"));
    DialogUnits du(this);
    (new QGroupBox(tr("Info"), this))->setGeometry(du.Rect(7, 4, 226, 56));
    auto* info = new QLabel(tr("For each photo, Vantelo will back up all EXIF info. If missing (and a backup was "
                               "made), Vantelo will restore it."),
                            this);
    info->setAlignment(Qt::AlignCenter);
    info->setWordWrap(true);
    info->setGeometry(du.Rect(14, 14, 212, 24));
    auto* learn = new QPushButton(tr("Learn more..."), this);
    SetResourceId(learn, res::IDC_BACKUP_LEARN_MORE);
    learn->setGeometry(du.Rect(90, 41, 60, 14));
    (new QGroupBox(tr("Folder to Process"), this))->setGeometry(du.Rect(7, 64, 226, 46));
    m_folder = new QLineEdit(this);
    SetResourceId(m_folder, res::IDC_TARGET_FOLDER);
    m_folder->setReadOnly(true);
    m_folder->setGeometry(du.Rect(14, 76, 188, 12));
    auto* choose = new QPushButton(tr("..."), this);
    SetResourceId(choose, res::IDC_CHOOSE_FOLDER);
    choose->setGeometry(du.Rect(206, 76, 20, 12));
    m_subfolders = new QCheckBox(tr("Also process sub-folders"), this);
    SetResourceId(m_subfolders, res::IDC_PROCESS_SUBFOLDERS);
    m_subfolders->setChecked(true);
    m_subfolders->setGeometry(du.Rect(14, 94, 150, 10));
    m_process = new QPushButton(tr("Process"), this);
    SetResourceId(m_process, res::IDC_PROCESS);
    m_process->setDefault(true);
    m_process->setGeometry(du.Rect(7, 116, 60, 14));
    auto* cancel = new QPushButton(tr("Cancel"), this);
    SetResourceId(cancel, res::IDCANCEL);
    cancel->setGeometry(du.Rect(90, 116, 60, 14));
    auto* help = new QPushButton(tr("Help"), this);
    SetResourceId(help, res::ID_HELP);
    help->setGeometry(du.Rect(173, 116, 60, 14));
    // 240 by 137 units holds every control: the farthest reaches 7 + 226 = 233 across and 116 + 14
    // = 130 down.
    setFixedSize(du.Rect(0, 0, 240, 137).size());

    connect(learn, &QPushButton::clicked, this, &ShowAboutExifHelp);
    connect(choose, &QPushButton::clicked, this, &CBackupRestoreDlg::ChooseFolder);
    connect(m_process, &QPushButton::clicked, this, &CBackupRestoreDlg::ProcessFolder);
    connect(cancel, &QPushButton::clicked, this, &CBackupRestoreDlg::reject);
    connect(help, &QPushButton::clicked, this, [] {
        if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp("BackupRestore.htm", false);
    });
    SetFolderText(folder);
}

void CBackupRestoreDlg::SetFolderText(const std::string& folder) {
    m_folder->setText(FromPath(folder));
    m_folder->selectAll();
    UpdateEnabling();
}

void CBackupRestoreDlg::UpdateEnabling() {
    // The line edit is read-only, so only the constructor and ChooseFolder change the text this
    // checks.
    bool haveFolder = !m_folder->text().isEmpty();
    m_subfolders->setEnabled(haveFolder);
    m_process->setEnabled(haveFolder);
}

void CBackupRestoreDlg::ChooseFolder() {
    std::string folder = BrowseForFolder(this, "Select folder to search:", false);
    // An empty result from the browser leaves the folder as it was.
    if (!folder.empty()) SetFolderText(folder);
}

void CBackupRestoreDlg::reject() {
    // While a scan runs, Cancel and closing the window do nothing; the progress dialog's cancel is
    // the way to stop.
    if (!m_busy) QDialog::reject();
}

void CBackupRestoreDlg::ProcessFolder() {
    // Both hooks are required; without either of them, the button does nothing.
    if (m_busy || !m_hooks.scan || !m_hooks.restoreSetting) return;
    std::string folder = QFile::encodeName(m_folder->text()).toStdString();
    bool includeSubfolders = m_subfolders->isChecked();
    // Put back once the scan returns, so the user's own choice outlives the batch.
    std::string remembered = *m_hooks.restoreSetting;
    // The repair step then restores without asking and reports nothing: this dialog reports.
    *m_hooks.restoreSetting = "Always - no confirm";
    {
        // The progress dialog lives for this block only, and m_progress points at it until it is
        // cleared at the block's end.
        CProgressDlg progress(this, m_hooks.progressClock);
        progress.SetCaption("Processing...");
        m_progress = &progress;
        setEnabled(false);
        m_busy = true;
        m_cancelled = false;
        // Counts start from zero on each run.
        m_counts = {};
        // Every stripped photo is offered again, even one declined earlier in this run.
        if (m_hooks.forgetOffered) m_hooks.forgetOffered();
        Observer observer(*this);
        m_hooks.scan(folder, includeSubfolders, observer);
        setEnabled(true);
        progress.Finish();
        m_progress = nullptr;
    }
    *m_hooks.restoreSetting = remembered;
    m_busy = false;
    // A cancelled run gives no report, and the dialog stays open for another try.
    if (m_cancelled) {
        show();
        return;
    }
    platform::ShowMessage(parentWidget(), backup::BackupRestoreReport(m_counts), "Processing Complete",
                          platform::MsgButtons::Ok);
    accept();
}
