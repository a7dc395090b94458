#pragma once
// What the batch backup and restore found, and the report the user reads.
#include <string>

namespace backup {

struct BackupRestoreCounts {
    int newBackedUp = 0;  // blocks that were new or changed, now backed up
    int missing = 0;      // photos queued for writing back
    int restored = 0;
    int failed = 0;
};

std::string BackupRestoreReport(const BackupRestoreCounts& counts);

}  // namespace backup
