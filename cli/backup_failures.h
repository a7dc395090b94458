#pragma once
// A folder whose backup file could not be written has photos whose captions
// cannot be restored: the user hears of it, and the run counts as failed.
namespace backup {
class BackupStore;
}

namespace cli {

class Console;

// One error line per folder for the failed writes since the last call.
void ReportBackupFailures(backup::BackupStore& backups, Console& console);

// Writes what the store still holds unsaved, and reports what failed.
void SaveBackups(backup::BackupStore& backups, Console& console);

}  // namespace cli
