// vantelo-cli backup: the batch backup and restore of a folder tree. Every
// photo's EXIF block goes into its folder's backup; every photo another
// program stripped gets its backed-up block back without asking; the report
// is the one the window shows.
#include <string>

#include "backup/backup_restore_report.h"
#include "backup/backup_store.h"
#include "backup/photo_repair.h"
#include "backup/repair_queue.h"
#include "cli/backup_failures.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/photo_path.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "platform/file_status.h"

namespace cli {

namespace {

// Lists nothing and counts what the walk and the repairs did.
class BackupObserver : public folder::ScanObserver {
public:
    BackupObserver(backup::BackupRestoreCounts& counts, ProgressBar& progress)
        : m_counts(counts), m_progress(progress) {}
    bool AcceptPhoto(const folder::FoundFile&, const metadata::ExifData&) override { return false; }
    bool OnProgress(const std::string& text) override {
        m_progress.Step(text);
        return false;
    }
    void OnBackupUpdated(const std::string&) override { ++m_counts.newBackedUp; }
    void OnRepairQueued(const std::string&) override { ++m_counts.missing; }

private:
    backup::BackupRestoreCounts& m_counts;
    ProgressBar& m_progress;
};

void RepairQueued(backup::RepairQueue& queue, backup::BackupStore& backups, backup::BackupRestoreCounts& counts,
                  Console& console) {
    console.Progress().Start("Restoring", static_cast<int>(queue.Photos().size()));
    backup::RepairQueuedPhotos(queue, backups, nullptr, [&](const backup::RepairStep& step) {
        switch (step.outcome) {
            case backup::RepairOutcome::Repaired: ++counts.restored; break;
            case backup::RepairOutcome::Failed:
                ++counts.failed;
                console.Fail(step.path, "its EXIF data could not be restored (is it read-only?)");
                break;
            // Gone since the walk met it: nothing left to restore.
            case backup::RepairOutcome::Gone: break;
        }
        console.Progress().Step(step.path);
    });
    console.Progress().Clear();
}

}  // namespace

int RunBackup(const BackupOptions& options, Console& console) {
    std::string folder = ResolveFolder(options.folder);
    if (!platform::DirectoryExists(folder)) {
        console.Fail(options.folder, "no such folder");
        return console.ExitCode();
    }
    // Restores without asking and shows no report of its own, as the batch command in the window does.
    const std::string restoreSetting = "Always - no confirm";
    folder::PhotoList unlisted;
    backup::BackupStore backups;
    backup::RepairQueue queue(restoreSetting);
    backup::BackupRestoreCounts counts;
    folder::ScanTarget target{unlisted, backups, queue};
    BackupObserver observer(counts, console.Progress());
    console.Progress().Start("Backing up", 0);
    folder::ScanFolder(target, folder, options.recursive, true, observer);
    console.Progress().Clear();
    RepairQueued(queue, backups, counts, console);
    SaveBackups(backups, console);
    std::string report = backup::BackupRestoreReport(counts);
    // Some of the report's paragraphs end with a line feed, others do not.
    if (report.ends_with('\n')) report.pop_back();
    console.Print(report);
    return console.ExitCode();
}

}  // namespace cli
