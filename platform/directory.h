#pragma once
// Listing a folder. Hidden entries (names beginning with a dot) are reported
// and marked, so that each caller decides whether to skip them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

namespace platform {

struct DirEntry {
    std::string name;      // the bytes the file system gives
    bool isDirectory = false;
    bool hidden = false;
    bool hasStatus = false;  // taken by ListDirectoryWithStatus, when the entry still had one
    FileStatus status;       // links followed, as GetFileStatus does
};

// Lists a folder without "." and ".."; false when it cannot be opened.
bool ListDirectory(const std::string& folder, std::vector<DirEntry>& out);
// Only the entries whose name `wanted` accepts: a look for a few files in a
// folder of thousands keeps no entry for the others.
bool ListDirectoryNamed(const std::string& folder, std::vector<DirEntry>& out, bool (*wanted)(std::string_view name));
// Every entry, with the status of each one whose name `wanted` accepts, taken
// in the one pass over the folder.
bool ListDirectoryWithStatus(const std::string& folder, std::vector<DirEntry>& out,
                             bool (*wanted)(std::string_view name));

}  // namespace platform
