#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;

std::time_t BirthTime(const std::string& path, const struct stat& st) {
#ifdef STATX_BTIME
    struct statx sx{};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return static_cast<std::time_t>(sx.stx_btime.tv_sec);
#else
    (void)path;
#endif
    return st.st_mtim.tv_sec;
}

}  // namespace

bool GetFileStatus(const std::string& path, FileStatus& out) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    out.size = st.st_size;
    out.modified = st.st_mtim.tv_sec;
    out.modifiedNs = st.st_mtim.tv_nsec;
    out.accessed = st.st_atim.tv_sec;
    out.accessedNs = st.st_atim.tv_nsec;
    out.created = BirthTime(path, st);
    out.mode = st.st_mode;
    out.isDirectory = S_ISDIR(st.st_mode);
    out.readOnly = (st.st_mode & kAnyWrite) == 0;
    return true;
}

bool SetFileTimes(const std::string& path, const FileStatus& status) {
    struct timespec times[2];
    times[0].tv_sec = status.accessed;
    times[0].tv_nsec = status.accessedNs;
    times[1].tv_sec = status.modified;
    times[1].tv_nsec = status.modifiedNs;
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool SetFileMode(const std::string& path, mode_t mode) {
    return chmod(path.c_str(), mode & 07777) == 0;
}

bool IsReadOnly(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & kAnyWrite) == 0;
}

bool ClearReadOnly(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return false;
    return chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool FileExists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
