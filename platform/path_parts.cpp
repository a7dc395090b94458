/*
 * Splits and normalises slash-separated paths from their bytes alone, without asking the file
 * system.
 */
#include "platform/path_parts.h"

namespace platform {

std::string FolderWithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

void SplitPath(std::string_view path, std::string* folder, std::string* name) {
    std::size_t slash = path.rfind('/');
    std::string_view folderPart = ".", namePart = path;
    if (slash == 0) {
        folderPart = "/";
        namePart = path.substr(1);
    } else if (slash != std::string_view::npos) {
        // "x/y.jpg" gives "x/" and "y.jpg"; "x/" gives "x/" and an empty name.
        folderPart = path.substr(0, slash + 1);
        namePart = path.substr(slash + 1);
    }
    if (folder) *folder = folderPart;
    if (name) *name = namePart;
}

}  // namespace platform
