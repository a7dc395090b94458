#pragma once
// A path's folder and file name. Paths are bytes: a name that is not UTF-8
// passes through unchanged.
#include <string>
#include <string_view>

namespace platform {

// The folder with a '/' at its end, the way the folder scan, the backup files
// and the photo list name folders. The root and a folder that already ends
// with '/' stay as they are; an empty path names no folder and stays empty.
std::string FolderWithSeparator(std::string folder);

// The folder part keeps its trailing '/'. A path without '/' gives the folder
// "." and the whole path as name; a path whose only '/' is its first
// character gives the root "/" and the rest. Either output may be null.
void SplitPath(std::string_view path, std::string* folder, std::string* name);

}  // namespace platform
