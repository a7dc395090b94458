#pragma once
// The system calls that writing a file depends on, made through one seam so
// that a test can make any one of them fail, or stop the process between two
// of them, and show that no failure and no crash loses a photo. Without a
// hook each is the plain call after one test of a pointer.
#include <ctime>
#include <fcntl.h>
#include <sys/types.h>

namespace platform {

enum class SystemCall { Open, Write, Fsync, Rename, Link, Unlink, Chmod, SetTimes };

// Asked before each call with the path it concerns (empty for a call on an
// open file): 0 lets the call run, any other value is the errno it fails with.
using SystemCallHook = int (*)(SystemCall call, const char* path);

// For tests only; nullptr removes the hook.
void SetSystemCallHook(SystemCallHook hook);

namespace sys {

// Creates or writes a file (reading opens do not pass here).
int Open(const char* path, int flags, mode_t mode = 0);
ssize_t Write(int fd, const void* data, std::size_t size);
int Fsync(int fd);
int Rename(const char* from, const char* to);
// A rename that fails with EEXIST instead of replacing a file.
int RenameNoReplace(const char* from, const char* to);
int Link(const char* from, const char* to);
int Unlink(const char* path);
int Chmod(const char* path, mode_t mode);
int Fchmod(int fd, mode_t mode);
int SetTimes(const char* path, const struct timespec times[2]);

}  // namespace sys

}  // namespace platform
