#include "platform/appended_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = sys::Write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Fail(int fd, std::string& error) {
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
}

}  // namespace

bool AppendSynced(const std::string& path, std::string_view start, std::string_view data, std::uint64_t& sizeAfter,
                  std::string& error) {
    int fd = sys::Open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Fail(fd, error);
    struct stat st{};
    if (::fstat(fd, &st) != 0) return Fail(fd, error);
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Fail(fd, error);
    }
    auto before = static_cast<std::uint64_t>(st.st_size);
    bool fresh = before == 0;
    if ((fresh && !WriteAll(fd, start)) || !WriteAll(fd, data) || sys::Fsync(fd) != 0) {
        int failure = errno;
        // Best effort: a file this call began goes, and what stays of a cut
        // record is cut off before the next one is appended.
        if (fresh)
            sys::Unlink(path.c_str());
        else if (::ftruncate(fd, static_cast<off_t>(before)) == 0)
            ::fsync(fd);
        errno = failure;
        return Fail(fd, error);
    }
    sizeAfter = before + (fresh ? start.size() : 0) + data.size();
    ::close(fd);
    // A new file's name must outlive a crash as surely as its content.
    if (fresh) SyncFolderOf(path);
    return true;
}

}  // namespace platform
