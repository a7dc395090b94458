#pragma once
// One photo file copied or moved to another name: never a file cut short
// under the new name, and never the original gone before its copy is whole.
#include <string>

namespace folder {

// Copied under a temporary name beside `target` and renamed over it, with the
// source's modification time and permission bits from the moment it has the name.
bool CopyPhotoFile(const std::string& source, const std::string& target, std::string& reason);

// Same file system: a rename (over `target` when `replace`, else never over
// anything); elsewhere a whole copy first, and the original goes only once the
// copy has its name. `arrived`: `target` holds the photo now, which a copy
// whose original could not be removed does as well as a move.
bool MovePhotoFile(const std::string& source, const std::string& target, bool replace, bool& arrived,
                   std::string& reason);

}  // namespace folder
