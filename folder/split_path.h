#pragma once
// Cutting a path into its folder and its file name.
#include <string>
#include <string_view>

namespace folder {

// The folder part keeps its trailing '/'. A path without '/' gives the folder
// "." and the whole path as name; a path whose only '/' is its first
// character gives the root "/" and the rest. Either output may be null.
inline void SplitPath(std::string_view path, std::string* folder, std::string* name) {
    std::size_t slash = path.rfind('/');
    std::string_view folderPart = ".", namePart = path;
    if (slash == 0) {
        folderPart = "/";
        namePart = path.substr(1);
    } else if (slash != std::string_view::npos) {
        folderPart = path.substr(0, slash + 1);
        namePart = path.substr(slash + 1);
    }
    if (folder) *folder = folderPart;
    if (name) *name = namePart;
}

}  // namespace folder
