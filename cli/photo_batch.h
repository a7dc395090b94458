#pragma once
// The photos a writing command is given, made ready as the window has them
// when the user saves: each one a readable photo file, and its folder's
// backup brought up to date with the file. Without that, a save would start
// from a backed-up block older than the photo and undo whatever another
// program wrote into the photo since the folder was last looked at.
#include <string>
#include <vector>

#include "cli/photo_path.h"

namespace backup {
class BackupStore;
}

namespace cli {

class Console;

// The given paths that name regular files, in the order given; the others
// have been reported on the console. Nothing is read or written.
std::vector<PhotoPath> ExistingPhotos(const std::vector<std::string>& given, Console& console);

// The same, with the backups brought up to date and the photos that cannot
// be read left out (and reported).
std::vector<PhotoPath> PreparePhotos(const std::vector<std::string>& given, backup::BackupStore& backups,
                                     Console& console);

}  // namespace cli
