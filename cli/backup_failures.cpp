/*
 * Flushes a backup store and turns its failed writes into console errors, which mark the run as
 * failed. SaveBackups saves first and then reports, so failures from that same save are included.
 */
#include "cli/backup_failures.h"

#include <set>
#include <string>

#include "backup/backup_store.h"
#include "cli/console.h"

namespace cli {

void ReportBackupFailures(backup::BackupStore& backups, Console& console) {
    ReportBackupFailures(backups.TakeWriteFailures(), console);
}

void ReportBackupFailures(const std::vector<backup::BackupWriteFailure>& failures, Console& console) {
    // A folder can appear more than once among the failures; only its first entry is printed, with
    // that entry's reason.
    std::set<std::string> told;
    for (const backup::BackupWriteFailure& failure : failures)
        if (told.insert(failure.folder).second)
            console.Fail(failure.folder, "the folder's EXIF backup could not be saved: " + failure.reason);
}

void SaveBackups(backup::BackupStore& backups, Console& console) {
    backups.SaveIfDirty();
    ReportBackupFailures(backups, console);
}

}  // namespace cli
