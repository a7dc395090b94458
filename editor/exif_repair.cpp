// Photos that another program stripped of their EXIF data: the repair step
// with its question and report, the look at the listed photos each time the
// window comes back to the user, the batch backup and restore, and the
// notice of a folder whose backup cannot be written.
#include <QAction>
#include <QApplication>
#include <QLabel>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "backup/photo_repair.h"
#include "backup/repair_dlg.h"
#include "editor/photo_edit_dlg.h"
#include "folder/backup_restore_dlg.h"
#include "folder/folder_scan.h"
#include "folder/photo_recheck.h"
#include "folder/progress_dlg.h"
#include "platform/file_status.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/resource.h"

void CPhotoEditDlg::InitRepairCommands() {
    auto* backupRestore = new QAction(tr("&Backup/Restore EXIF..."), this);
    SetResourceId(backupRestore, res::ID_BACKUP_RESTORE);
    connect(backupRestore, &QAction::triggered, this, &CPhotoEditDlg::OnBackupRestore);
    InsertFileCommand(backupRestore, res::ID_SEARCH);
}

bool CPhotoEditDlg::RepairQueuedPhotos(folder::ScanObserver* observer) {
    if (m_bRepairing) return false;
    m_bRepairing = true;
    bool result = RunRepairStep(observer);
    m_repairQueue.Clear();
    m_bRepairing = false;
    return result;
}

bool CPhotoEditDlg::AskToRepair() {
    CRepairDlg::Hooks hooks;
    hooks.saveSettings = [] {
        if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    };
    hooks.showHelp = ShowHelpTopic;
    CRepairDlg dialog(this, CurrentSettings().m_strRestoreExif, m_repairQueue.ListedNames(), std::move(hooks));
    return platform::Prompts().RunDialog(dialog) == res::IDYES;
}

bool CPhotoEditDlg::RunRepairStep(folder::ScanObserver* observer) {
    const std::string& setting = RestoreSetting();
    if (setting == "Never") return false;
    if (setting == "Ask" && !AskToRepair()) return false;
    std::vector<std::string> repaired;
    bool currentRepaired = false;
    {
        CProgressDlg progress(this);
        progress.SetCaption("Restoring EXIF info... (this could take a while)");
        bool wasEnabled = isEnabled();
        setEnabled(false);
        repaint();
        std::vector<std::string> names = m_repairQueue.ListedNames();
        std::size_t index = 0;
        for (const metadata::ScannedPhoto& photo : m_repairQueue.TakePhotos()) {
            const std::string& name = names[index++];
            progress.SetText(photo.path);
            QCoreApplication::processEvents();
            if (progress.IsCancelled()) break;
            switch (backup::RepairPhoto(photo.path, photo.exif, m_backups)) {
            case backup::RepairOutcome::Repaired:
                repaired.push_back(name);
                currentRepaired = currentRepaired || photo.path == m_strPath;
                if (observer) observer->OnPhotoRepaired(photo.path);
                break;
            case backup::RepairOutcome::Failed:
                if (observer) observer->OnRepairFailed(photo.path);
                break;
            case backup::RepairOutcome::Gone:
                break;
            }
        }
        m_backups.SaveIfDirty();
        repaint();
        setEnabled(wasEnabled);
        progress.Finish();
    }
    if (setting == "Always" && !repaired.empty()) {
        CRepairedDlg report(this, repaired);
        platform::Prompts().RunDialog(report);
    }
    // The form shows what the file held before: a save from it would strip
    // the fields just put back.
    if (currentRepaired && IsPhotoLoaded()) ReloadCurrentPhoto();
    ReportBackupFailures();
    return true;
}

void CPhotoEditDlg::RecheckListedPhotos() {
    // A scan in progress owns the backup store and the queue.
    if (m_bScanning) return;
    if (RestoreSetting() != "Never" && !m_bRepairing) {
        folder::RecheckListedPhotos(m_photos, m_backups, m_repairQueue);
        m_nLastSelected = m_photos.GetCurrent();
        if (!m_repairQueue.IsEmpty()) RepairQueuedPhotos(nullptr);
    }
    ReloadChangedPhoto();
    ReportBackupFailures();
}

void CPhotoEditDlg::ReloadChangedPhoto() {
    if (!IsPhotoLoaded()) return;
    platform::FileStatus status;
    if (!platform::GetFileStatus(m_strPath, status) || status.modified == m_timeModified) return;
    ReloadCurrentPhoto();
}

// The file is read again; a field the user changed keeps what the user
// typed, every other one shows what the file holds now.
void CPhotoEditDlg::ReloadCurrentPhoto() {
    if (!HasUserChanges()) {
        if (LoadCurrentPhoto(true)) FillAutomaticFields();
        return;
    }
    editor::EditingState edited = m_state;
    if (!LoadCurrentPhoto(true)) return;
    edited.Reload(m_state.Loaded(), m_state.LoadedName());
    m_state = edited;
    if (m_state.rotation != 0) RotateBy(0);
    ShowState();
    UpdateAutoName();
    UpdateControls();
}

void CPhotoEditDlg::ReportBackupFailures() {
    for (const backup::BackupWriteFailure& failure : m_backups.TakeWriteFailures()) {
        if (!m_warnedFolders.insert(failure.folder).second) continue;
        m_statusLine->setText(tr("This folder's EXIF backup could not be saved: %1")
                                  .arg(QString::fromStdString(failure.reason)));
        m_statusLine->setToolTip(tr("The EXIF backup of %1 could not be saved (%2). Captions in its photos "
                                    "cannot be restored if another program removes them.")
                                     .arg(QString::fromStdString(failure.folder),
                                          QString::fromStdString(failure.reason)));
    }
}

void CPhotoEditDlg::OnBackupRestore() {
    CBackupRestoreDlg::Hooks hooks;
    hooks.scan = [this](const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer) {
        ScanFolder(folder, includeSubfolders, true, observer);
    };
    hooks.forgetOffered = [this] { m_repairQueue.ForgetOffered(); };
    hooks.restoreSetting = &CurrentSettings().m_strRestoreExif;
    hooks.showHelp = ShowHelpTopic;
    CBackupRestoreDlg dialog(this, CurrentSettings().m_strLastFolder, std::move(hooks));
    platform::Prompts().RunDialog(dialog);
}
