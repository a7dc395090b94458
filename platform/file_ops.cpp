/*
 * Wraps rename, link, unlink and mkdir in sys:: calls, adding the checks the header promises.
 */
#include "platform/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_status.h"
#include "platform/system_calls.h"

namespace platform {

bool MoveFile(const std::string& from, const std::string& to) {
    if (sys::RenameNoReplace(from.c_str(), to.c_str()) == 0) return true;
    // EINVAL or ENOSYS means the no-replace flag is unsupported; any other error, such as EEXIST,
    // is a real refusal.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: link refuses an existing target too.
    if (sys::Link(from.c_str(), to.c_str()) != 0) return false;
    if (sys::Unlink(from.c_str()) != 0) {
        // The new link is taken away again, so the file keeps only its old name.
        sys::Unlink(to.c_str());
        return false;
    }
    return true;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
    return sys::Rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    // lstat examines a link itself, which is deleted regardless of its bits; a regular file needs
    // at least one write bit.
    if (!S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return sys::Unlink(path.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

}  // namespace platform
