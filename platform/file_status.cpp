/*
 * Fills FileStatus from one statx call that follows links, and FileIdentity from stat or fstat as
 * device, inode, size and nanosecond times. Setting times and modes goes through sys:: wrappers.
 */
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system_calls.h"

namespace platform {

namespace {

// A file is read-only only when no write bit is set for owner, group or others: 0444 is, 0644 is
// not.
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

// One statx call gives the birth time together with everything else; a second
// call just for it would cost a folder scan several per cent.
bool StatusAt(int dirFd, const char* path, int flags, FileStatus& out) {
    struct statx sx{};
    unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    if (statx(dirFd, path, flags, mask, &sx) != 0) return false;
    out.size = static_cast<std::int64_t>(sx.stx_size);
    out.modified = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    out.modifiedNs = static_cast<long>(sx.stx_mtime.tv_nsec);
    out.accessed = static_cast<std::time_t>(sx.stx_atime.tv_sec);
    out.accessedNs = static_cast<long>(sx.stx_atime.tv_nsec);
    // Where the file system has no birth time, STATX_BTIME is missing from stx_mask and the
    // modification time stands in.
    out.created = (sx.stx_mask & STATX_BTIME) ? static_cast<std::time_t>(sx.stx_btime.tv_sec) : out.modified;
    // One nanosecond count: 5 s and 300 ns give 5'000'000'300.
    out.changedNs = std::int64_t(sx.stx_ctime.tv_sec) * 1'000'000'000 + sx.stx_ctime.tv_nsec;
    out.mode = sx.stx_mode;
    out.isDirectory = S_ISDIR(sx.stx_mode);
    out.readOnly = (sx.stx_mode & kAnyWrite) == 0;
    return true;
}

}  // namespace

bool GetFileStatus(const std::string& path, FileStatus& out) { return StatusAt(AT_FDCWD, path.c_str(), 0, out); }

bool GetFileStatusIn(int folderFd, const char* name, FileStatus& out) { return StatusAt(folderFd, name, 0, out); }

namespace {

void IdentityOf(const struct stat& st, FileIdentity& out) {
    constexpr std::int64_t kNs = 1'000'000'000;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = st.st_size;
    out.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec;
    out.changedNs = std::int64_t(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec;
}

}  // namespace

bool GetFileIdentity(const std::string& path, FileIdentity& out) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    IdentityOf(st, out);
    return true;
}

bool GetOpenFileIdentity(int fd, FileIdentity& out) {
    struct stat st{};
    if (fstat(fd, &st) != 0) return false;
    IdentityOf(st, out);
    return true;
}

// AT_EMPTY_PATH with an empty name makes statx describe fd itself.
bool GetOpenFileStatus(int fd, FileStatus& out) { return StatusAt(fd, "", AT_EMPTY_PATH, out); }

bool SetFileTimes(const std::string& path, const FileStatus& status) {
    // Access time comes first, modification time second.
    struct timespec times[2];
    times[0].tv_sec = status.accessed;
    times[0].tv_nsec = status.accessedNs;
    times[1].tv_sec = status.modified;
    times[1].tv_nsec = status.modifiedNs;
    return sys::SetTimes(path.c_str(), times) == 0;
}

bool SetFileMode(const std::string& path, mode_t mode) {
    // 07777 keeps the permission, setuid, setgid and sticky bits, and drops the file type bits
    // that a stored mode carries.
    return sys::Chmod(path.c_str(), mode & 07777) == 0;
}

bool IsReadOnly(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & kAnyWrite) == 0;
}

bool ClearReadOnly(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    // Adds only the owner's write bit and keeps the rest: 0444 becomes 0644.
    return sys::Chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool ClearReadOnlyNoFollow(const std::string& path) {
    // Opened without following a link, the file changed is the one examined.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    // O_NONBLOCK keeps the open from waiting on a named pipe. Only a regular file is changed,
    // through fchmod on the descriptor examined.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && sys::Fchmod(fd, (st.st_mode & 07777) | S_IWUSR) == 0;
    ::close(fd);
    return ok;
}

bool FileExists(const std::string& path) {
    struct stat st{};
    // stat follows links, so a link to a regular file counts, but a folder does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    // Device and inode are compared together, because inode numbers repeat across file systems.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DirectoryExists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
