#pragma once
// File status as the rest of the program sees it: times in whole seconds of
// local calendar time values (time_t), size, and the permission mode.
#include <cstdint>
#include <ctime>
#include <string>
#include <sys/types.h>

namespace platform {

struct FileStatus {
    std::int64_t size = 0;
    std::time_t modified = 0;
    long modifiedNs = 0;        // kept so a put-back time is exact to the nanosecond
    std::time_t accessed = 0;
    long accessedNs = 0;
    std::time_t created = 0;    // birth time where the file system has one, else modified
    // Status-change time, since the epoch: no program can set it back, so it
    // shows a rewrite that kept the modification time.
    std::int64_t changedNs = 0;
    mode_t mode = 0;            // permission bits and file type, as stat gives them
    bool isDirectory = false;
    bool readOnly = false;      // no write permission bit at all
};

bool GetFileStatus(const std::string& path, FileStatus& out);
// The status of `name` in the open folder `folderFd`: a folder's entries one
// after another cost far less so than by their whole paths.
bool GetFileStatusIn(int folderFd, const char* name, FileStatus& out);

// What tells one version of a file from the next: a rewrite through a
// temporary file gives a new inode, one in place a new change time, even when
// size and modification time were put back as they were.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0, changedNs = 0;  // since the epoch
    bool operator==(const FileIdentity&) const = default;
};
bool GetFileIdentity(const std::string& path, FileIdentity& out);
bool GetOpenFileIdentity(int fd, FileIdentity& out);
// The same for a file already open, without looking its name up again.
bool GetOpenFileStatus(int fd, FileStatus& out);

// Puts back the access and modification times (creation time cannot be set here).
bool SetFileTimes(const std::string& path, const FileStatus& status);

// Puts back the remembered permission bits exactly.
bool SetFileMode(const std::string& path, mode_t mode);

bool IsReadOnly(const std::string& path);

// "Clearing" the read-only state gives the owner write permission.
bool ClearReadOnly(const std::string& path);
// The same for a file of the program's own, which a link in its place must
// not lead to another file: false for a symbolic link, which is left alone.
bool ClearReadOnlyNoFollow(const std::string& path);

bool FileExists(const std::string& path);
// True when anything at all (file, folder, link, even a dangling one) has this name.
bool PathExists(const std::string& path);
// True when both names lead to one file: names here are case-sensitive, but a
// case-insensitive volume gives two spellings of one name the same file.
bool IsSameFile(const std::string& a, const std::string& b);
bool DirectoryExists(const std::string& path);

}  // namespace platform
