/*
 * Turns the batch counts into the message the user reads after a run: a line about backups, then,
 * only when photos were missing their blocks, how many were restored, passed over at the user's
 * request, or could not be written.
 */
#include "backup/backup_restore_report.h"

#include <cstdio>

namespace backup {

namespace {

std::string Format(const char* pattern, int a, int b = 0) {
    char text[200];
    // snprintf cuts anything longer than 199 characters.
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

std::string BackupRestoreReport(const BackupRestoreCounts& counts) {
    std::string report = counts.newBackedUp > 0
                             ? Format("- %d photo(s) had new EXIF data (now backed up).\n", counts.newBackedUp)
                             : "- No new EXIF data found to back up.\n";
    if (counts.missing == 0) return report + "- No photos were missing EXIF data.";
    report += Format("\n- %d photo(s) were missing EXIF data (%d restored).\n", counts.missing, counts.restored);
    // Photos neither restored nor failed count as declined: with 10 missing, 6 restored and 1
    // failed, 3 are reported.
    if (counts.failed + counts.restored < counts.missing)
        report += Format("\n- %d photo(s) not restored at your request\n", counts.missing - counts.failed - counts.restored);
    if (counts.failed > 0)
        report += Format("\n- %d photo(s) could not be restored (possibly\n  because the files are marked read-only)\n",
                         counts.failed);
    return report;
}

}  // namespace backup
