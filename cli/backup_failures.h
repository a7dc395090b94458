#pragma once
// A folder whose backup file could not be written has photos whose captions
// cannot be restored: the user hears of it, and the run counts as failed.
#include <vector>

namespace backup {
class BackupStore;
struct BackupWriteFailure;
}

namespace cli {

class Console;

// One error line per folder for the failed writes since the last call.
void ReportBackupFailures(backup::BackupStore& backups, Console& console);
// The same for failures already taken from a store.
void ReportBackupFailures(const std::vector<backup::BackupWriteFailure>& failures, Console& console);

// Writes what the store still holds unsaved, and reports what failed.
void SaveBackups(backup::BackupStore& backups, Console& console);

}  // namespace cli
