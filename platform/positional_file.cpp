#include "platform/positional_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

PositionalFile::~PositionalFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool PositionalFile::Open(const std::string& path) {
    if (m_fd >= 0) ::close(m_fd);
    // Not blocking, so that opening a pipe returns at once and is then refused.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) return false;
    if (!GetOpenFileStatus(m_fd, m_status) || !S_ISREG(m_status.mode) || !GetOpenFileIdentity(m_fd, m_identity)) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

std::size_t PositionalFile::ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
    auto* at = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < size && m_fd >= 0) {
        ssize_t got = ::pread(m_fd, at + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool PositionalFile::IsUnchanged() const {
    // The change time is no guide here: it moves when a newer file takes the
    // name and this one loses its last link, which leaves its bytes as they were.
    FileIdentity now;
    return m_fd >= 0 && GetOpenFileIdentity(m_fd, now) && now.size == m_identity.size &&
           now.modifiedNs == m_identity.modifiedNs;
}

}  // namespace platform
