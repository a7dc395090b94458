// The open folder's photos that another program stripped of their EXIF
// data: the repair step with its question and report, the look at the listed
// photos each time the window comes back to the user, the batch backup and
// restore, and the notice of a folder whose backup cannot be written.
#include <QApplication>
#include <QLabel>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "backup/photo_repair.h"
#include "backup/repair_dlg.h"
#include "editor/open_folder.h"
#include "folder/backup_restore_dlg.h"
#include "folder/folder_scan.h"
#include "folder/photo_recheck.h"
#include "folder/progress_dlg.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/resource.h"

bool COpenFolder::RepairQueuedPhotos(folder::ScanObserver* observer) {
    // Guards against re-entry: the repair step pumps events, which could reach this again.
    if (m_bRepairing) return false;
    m_bRepairing = true;
    bool result = RunRepairStep(observer);
    // The queue is cleared even when the user declined or the setting is "Never", so the same
    // photos are not offered again at once.
    m_repairQueue.Clear();
    m_bRepairing = false;
    return result;
}

bool COpenFolder::AskToRepair() {
    CRepairDlg::Hooks hooks;
    hooks.saveSettings = [] {
        if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    };
    hooks.showHelp = ShowHelpTopic;
    CRepairDlg dialog(m_controls.window, CurrentSettings().m_strRestoreExif, m_repairQueue.ListedNames(), std::move(hooks));
    return platform::Prompts().RunDialog(dialog) == res::IDYES;
}

bool COpenFolder::RunRepairStep(folder::ScanObserver* observer) {
    const std::string& setting = CurrentSettings().m_strRestoreExif;
    // "Never" skips and "Ask" asks; any other value repairs without asking.
    if (setting == "Never") return false;
    if (setting == "Ask" && !AskToRepair()) return false;
    std::vector<std::string> repaired;
    std::string current = m_hooks.currentPath();
    bool currentRepaired = false;
    {
        QWidget* window = m_controls.window;
        CProgressDlg progress(window);
        progress.SetCaption("Restoring EXIF info... (this could take a while)");
        // The earlier enabled state is restored rather than true, because a caller may have
        // disabled the window itself.
        bool wasEnabled = window->isEnabled();
        window->setEnabled(false);
        window->repaint();
        // Pumping events keeps the progress box's cancel working; true stops the repair.
        auto stop = [&](const std::string& path) {
            progress.SetText(path);
            QCoreApplication::processEvents();
            return progress.IsCancelled();
        };
        backup::RepairQueuedPhotos(m_repairQueue, m_backups, stop, [&](const backup::RepairStep& step) {
            if (step.outcome == backup::RepairOutcome::Repaired) {
                repaired.push_back(step.listedName);
                // The shown path is compared as it was before the repair started.
                currentRepaired = currentRepaired || step.path == current;
                if (observer) observer->OnPhotoRepaired(step.path);
            } else if (step.outcome == backup::RepairOutcome::Failed && observer) {
                observer->OnRepairFailed(step.path);
            }
        });
        // Backup changes made during the repair are written once, after the loop.
        m_backups.SaveIfDirty();
        window->repaint();
        window->setEnabled(wasEnabled);
        progress.Finish();
    }
    // Only "Always" lists what was repaired; after asking, the user already knows.
    if (setting == "Always" && !repaired.empty()) {
        CRepairedDlg report(m_controls.window, repaired);
        platform::Prompts().RunDialog(report);
    }
    // The form shows what the file held before: a save from it would strip
    // the fields just put back.
    if (currentRepaired) m_hooks.reloadPhoto(true);
    ReportBackupFailures();
    return true;
}

void COpenFolder::RecheckListedPhotos() {
    // A scan in progress owns the backup store and the queue.
    if (m_bScanning) return;
    // Skipped while a repair runs, since a recheck can start one itself.
    if (CurrentSettings().m_strRestoreExif != "Never" && !m_bRepairing) {
        folder::RecheckListedPhotos(m_photos, m_backups, m_repairQueue);
        m_nShownRow = m_photos.GetCurrent();
        if (!m_repairQueue.IsEmpty()) RepairQueuedPhotos(nullptr);
    }
    // The photo is reloaded whether or not the recheck ran.
    m_hooks.reloadPhoto(false);
    ReportBackupFailures();
}

void COpenFolder::ReportBackupFailures() {
    for (const backup::BackupWriteFailure& failure : m_backups.TakeWriteFailures()) {
        // insert gives false for a folder already warned, so each folder is announced once, and
        // the status line shows the latest new one.
        if (!m_warnedFolders.insert(failure.folder).second) continue;
        m_controls.statusLine->setText(tr("This folder's EXIF backup could not be saved: %1")
                                  .arg(QString::fromStdString(failure.reason)));
        m_controls.statusLine->setToolTip(tr("The EXIF backup of %1 could not be saved (%2). Captions in its photos "
                                    "cannot be restored if another program removes them.")
                                     .arg(QString::fromStdString(failure.folder),
                                          QString::fromStdString(failure.reason)));
    }
}

void COpenFolder::OnBackupRestore() {
    CBackupRestoreDlg::Hooks hooks;
    hooks.scan = [this](const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer) {
        ScanFolder(folder, includeSubfolders, true, observer);
    };
    hooks.forgetOffered = [this] { m_repairQueue.ForgetOffered(); };
    // A pointer into the settings, so the dialog can change the setting in place.
    hooks.restoreSetting = &CurrentSettings().m_strRestoreExif;
    hooks.showHelp = ShowHelpTopic;
    CBackupRestoreDlg dialog(m_controls.window, CurrentSettings().m_strLastFolder, std::move(hooks));
    platform::Prompts().RunDialog(dialog);
}
