/*
 * Runs a folder scan whose observer counts the backups updated, the photos queued for repair, and
 * those restored and failed, then reports the counts in a message. The Hooks supply the scan, the
 * forgetting of earlier repair offers, a pointer to the restore setting, a progress clock and the
 * help pages. ProcessFolder sets the restore setting so that the repair step restores without
 * confirmation. It then runs the scan under the progress display and puts the user's setting back
 * afterwards. The Observer writes straight into the dialog's m_counts, which each run resets
 * first.
 */
#include "folder/backup_restore_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "folder/folder_scan.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

// Lists nothing and counts what the scan and the repair step did.
class CBackupRestoreDlg::Observer : public folder::ScanObserver {
public:
    explicit Observer(CBackupRestoreDlg& dialog) : m_dialog(dialog) {}
    bool AcceptPhoto(const folder::FoundFile&, const metadata::ExifData&) override { return false; }
    bool OnProgress(const std::string& text) override { return m_dialog.Progress(text); }
    // Each callback adds one to its own counter in m_counts, which ProcessFolder resets before the
    // scan and reports after it.
    void OnBackupUpdated(const std::string&) override { ++m_dialog.m_counts.newBackedUp; }
    void OnRepairQueued(const std::string&) override { ++m_dialog.m_counts.missing; }
    void OnPhotoRepaired(const std::string&) override { ++m_dialog.m_counts.restored; }
    void OnRepairFailed(const std::string&) override { ++m_dialog.m_counts.failed; }

private:
    CBackupRestoreDlg& m_dialog;
};

CBackupRestoreDlg::CBackupRestoreDlg(QWidget* parent, const std::string& folder, Hooks hooks)
    : CFolderTaskDlg(parent), m_hooks(std::move(hooks)) {
    SetResourceId(this, res::IDD_BACKUP_RESTORE);
    setWindowTitle(tr("Backup/Restore EXIF Information"));
    DialogUnits du(this);
    PlaceControl(new QGroupBox(tr("Info"), this), 0, du.Rect(7, 4, 226, 56));
    auto* info = PlaceControl(new QLabel(tr("For each photo, Vantelo will back up all EXIF info. If missing (and a "
                                            "backup was made), Vantelo will restore it."),
                                         this),
                              0, du.Rect(14, 14, 212, 24));
    info->setAlignment(Qt::AlignCenter);
    info->setWordWrap(true);
    auto* learn =
        PlaceControl(new QPushButton(tr("Learn more..."), this), res::IDC_BACKUP_LEARN_MORE, du.Rect(90, 41, 60, 14));
    PlaceControl(new QGroupBox(tr("Folder to Process"), this), 0, du.Rect(7, 64, 226, 46));
    AddFolderControls(du, 76, tr("Also process sub-folders"), res::IDC_PROCESS_SUBFOLDERS,
                      "Select the folder whose photos to back up and restore:");
    // Sub-folders are included unless the user clears the box.
    SubfolderBox()->setChecked(true);
    auto* process = PlaceControl(new QPushButton(tr("Process"), this), res::IDC_PROCESS, du.Rect(7, 116, 60, 14));
    auto* cancel = PlaceControl(new QPushButton(tr("Cancel"), this), res::IDCANCEL, du.Rect(90, 116, 60, 14));
    auto* help = PlaceControl(new QPushButton(tr("Help"), this), res::ID_HELP, du.Rect(173, 116, 60, 14));
    // The dialog's size is fixed, given in dialog units like the controls' rectangles.
    setFixedSize(du.Rect(0, 0, 240, 137).size());

    connect(learn, &QPushButton::clicked, this, [this] {
        if (m_hooks.showHelp) m_hooks.showHelp("AboutEXIF.htm");
    });
    connect(process, &QPushButton::clicked, this, &CBackupRestoreDlg::ProcessFolder);
    connect(cancel, &QPushButton::clicked, this, &CBackupRestoreDlg::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_hooks.showHelp) m_hooks.showHelp("BackupRestore.htm");
    });
    SetStartButton(process);
    SetFolderText(folder);
}

void CBackupRestoreDlg::ProcessFolder() {
    // Nothing happens while a run is busy, or when the scan or restore-setting hook is missing,
    // since both are used without further checks below.
    if (IsBusy() || !m_hooks.scan || !m_hooks.restoreSetting) return;
    std::string folder = FolderText();
    bool includeSubfolders = SubfolderBox()->isChecked();
    // The user's own restore setting is kept here and written back after the run, whether or not
    // the run finished.
    std::string remembered = *m_hooks.restoreSetting;
    // The repair step then restores without asking and reports nothing: this dialog reports.
    *m_hooks.restoreSetting = "Always - no confirm";
    // Resetting the counts means each run reports only its own results.
    m_counts = {};
    bool finished = RunWithProgress(
        "Processing...",
        [&] {
            // Every stripped photo is offered again, even one declined earlier in this run.
            if (m_hooks.forgetOffered) m_hooks.forgetOffered();
            Observer observer(*this);
            m_hooks.scan(folder, includeSubfolders, observer);
        },
        m_hooks.progressClock);
    *m_hooks.restoreSetting = remembered;
    // An unfinished run shows the dialog again for another try, with no report.
    if (!finished) {
        show();
        return;
    }
    // The report is built from the counts the observer gathered during this run.
    platform::ShowMessage(parentWidget(), backup::BackupRestoreReport(m_counts), "Processing Complete",
                          platform::MsgButtons::Ok);
    // The dialog closes as accepted only after a finished run has been reported.
    accept();
}
