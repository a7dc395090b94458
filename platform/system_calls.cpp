/*
 * Wraps the system calls that write files. Refused asks the global hook first; when the hook
 * returns nonzero, the wrapper returns -1 with errno set to that value and skips the call. Calls
 * on a descriptor pass nullptr, which the hook sees as an empty string.
 */
#include "platform/system_calls.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

SystemCallHook g_hook = nullptr;

// True when the hook made the call fail (errno set).
bool Refused(SystemCall call, const char* path) {
    if (!g_hook) [[likely]]
        return false;
    int error = g_hook(call, path ? path : "");
    if (error == 0) return false;
    errno = error;
    return true;
}

}  // namespace

void SetSystemCallHook(SystemCallHook hook) { g_hook = hook; }

namespace sys {

int Open(const char* path, int flags, mode_t mode) {
    return Refused(SystemCall::Open, path) ? -1 : ::open(path, flags, mode);
}

ssize_t Write(int fd, const void* data, std::size_t size) {
    return Refused(SystemCall::Write, nullptr) ? -1 : ::write(fd, data, size);
}

int Fsync(int fd) { return Refused(SystemCall::Fsync, nullptr) ? -1 : ::fsync(fd); }

// Rename, RenameNoReplace and Link report the destination path to the hook, so a test can match on
// where a file ends up.
int Rename(const char* from, const char* to) { return Refused(SystemCall::Rename, to) ? -1 : ::rename(from, to); }

int RenameNoReplace(const char* from, const char* to) {
    if (Refused(SystemCall::Rename, to)) return -1;
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int Link(const char* from, const char* to) { return Refused(SystemCall::Link, to) ? -1 : ::link(from, to); }

int Unlink(const char* path) { return Refused(SystemCall::Unlink, path) ? -1 : ::unlink(path); }

int Chmod(const char* path, mode_t mode) { return Refused(SystemCall::Chmod, path) ? -1 : ::chmod(path, mode); }

// Reported as Chmod with an empty path, as for any call on a descriptor.
int Fchmod(int fd, mode_t mode) { return Refused(SystemCall::Chmod, nullptr) ? -1 : ::fchmod(fd, mode); }

// Flags 0 make utimensat follow a symbolic link at path.
int SetTimes(const char* path, const struct timespec times[2]) {
    return Refused(SystemCall::SetTimes, path) ? -1 : ::utimensat(AT_FDCWD, path, times, 0);
}

}  // namespace sys

}  // namespace platform
