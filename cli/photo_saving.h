#pragma once
// One photo saved through the editing core, as the window's Save Changes
// saves it, with a failure told as one line naming the photo.
#include <string>
#include <vector>

#include "editor/photo_save.h"

namespace backup {
class BackupStore;
struct BackupWriteFailure;
}

namespace cli {

class Console;

// A read-only photo is changed only with `force`; it is read-only again afterwards.
editor::SaveResult SaveOnePhoto(const editor::SaveRequest& request, backup::BackupStore& backups, bool force,
                                const std::string& shownPath, Console& console);

// How a save went, as SaveOnePhoto tells it: the failure, and the backup
// writes that failed meanwhile.
void ReportSave(const std::string& shownPath, const editor::SaveResult& result,
                const std::vector<backup::BackupWriteFailure>& backupFailures, Console& console);

// What went wrong, for the error line; empty for a save that succeeded.
std::string SaveFailureText(const editor::SaveResult& result);

}  // namespace cli
