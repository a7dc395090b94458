#pragma once
// One photo saved through the editing core, as the window's Save Changes
// saves it, with a failure told as one line naming the photo.
#include <string>

#include "editor/photo_save.h"

namespace backup {
class BackupStore;
}

namespace cli {

class Console;

// A read-only photo is changed only with `force`; it is read-only again afterwards.
editor::SaveResult SaveOnePhoto(const editor::SaveRequest& request, backup::BackupStore& backups, bool force,
                                const std::string& shownPath, Console& console);

// What went wrong, for the error line; empty for a save that succeeded.
std::string SaveFailureText(const editor::SaveResult& result);

}  // namespace cli
