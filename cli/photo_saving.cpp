/*
 * Saves one photo through the editing core and reports how it went. A failed save becomes one
 * console line naming the photo as the user gave it, followed by any backup writes that failed
 * meanwhile.
 */
#include "cli/photo_saving.h"

#include "backup/backup_store.h"
#include "cli/backup_failures.h"
#include "cli/console.h"

namespace cli {

std::string SaveFailureText(const editor::SaveResult& result) {
    using editor::SaveFailure;
    switch (result.failure) {
        case SaveFailure::None: return {};
        case SaveFailure::InvalidName: return "the new name may not be empty or begin with a period";
        case SaveFailure::Inaccessible: return "the file is no longer accessible (moved, renamed or deleted?)";
        case SaveFailure::ReadOnlyDeclined: return "the photo is read-only (--force changes it all the same)";
        case SaveFailure::ReadOnlyStuck:
            return "the photo's read-only state cannot be cleared (is the volume writable?)";
        case SaveFailure::DuplicateName: return "another file is already named \"" + result.newName + "\"";
        case SaveFailure::RenameFailed: return "the photo cannot be renamed to \"" + result.newName + "\"";
        case SaveFailure::RotateFailed: return "the photo cannot be rotated (damaged, or the disk full?)";
        case SaveFailure::WriteFailed:
            return "the changes cannot be written into the photo (damaged, or the disk full?)";
    }
    // Reached only for a failure value none of the cases names, so such a failure still gets an
    // error line.
    return "the photo cannot be saved";
}

void ReportSave(const std::string& shownPath, const editor::SaveResult& result,
                const std::vector<backup::BackupWriteFailure>& backupFailures, Console& console) {
    // Backup failures are reported whether or not the save itself succeeded.
    if (!result.Ok()) console.Fail(shownPath, SaveFailureText(result));
    ReportBackupFailures(backupFailures, console);
}

editor::SaveResult SaveOnePhoto(const editor::SaveRequest& request, backup::BackupStore& backups, bool force,
                                const std::string& shownPath, Console& console) {
    // The callback answers the read-only question with the fixed force flag, so nothing is asked.
    // The store's pending write failures are then taken and reported with the result.
    editor::SaveResult result = editor::SavePhoto(request, backups, [force] { return force; });
    ReportSave(shownPath, result, backups.TakeWriteFailures(), console);
    return result;
}

}  // namespace cli
