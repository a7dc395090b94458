#pragma once
// Listing a folder. Hidden entries (names beginning with a dot) are reported
// and marked, so that each caller decides whether to skip them.
#include <string>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;      // the bytes the file system gives
    bool isDirectory = false;
    bool hidden = false;
};

// Lists a folder without "." and ".."; false when it cannot be opened.
bool ListDirectory(const std::string& folder, std::vector<DirEntry>& out);

}  // namespace platform
