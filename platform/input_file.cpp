/*
 * Reads a regular file, or a caller's byte span, through one buffer indexed by m_pos and m_end.
 * The first refill fetches m_firstRead bytes and later ones kSmallRefill. Whatever a Read needs
 * beyond the buffer goes straight into the caller's memory. m_fileOffset tracks the offset just
 * past the buffered bytes. Skip spends buffered bytes before it seeks and drops the buffer.
 */
#include "platform/input_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// After the first read, a byte-wise refill fetches a little more than one
// byte so that a marker and its length come in one call.
constexpr std::size_t kSmallRefill = 64;
}  // namespace

InputFile::~InputFile() { Close(); }

bool InputFile::Open(const std::string& path) {
    Close();
    // Not blocking, so that opening a pipe returns at once and is then refused.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) return false;
    if (!GetOpenFileStatus(m_fd, m_status) || !S_ISREG(m_status.mode)) {
        Close();
        return false;
    }
    m_size = static_cast<std::uint64_t>(m_status.size);
    m_buffer.resize(std::max<std::size_t>(m_firstRead, kSmallRefill));
    m_data = m_buffer.data();
    return true;
}

// With m_fd at -1, no refill or direct read ever runs. Setting m_fileOffset to the size makes
// Offset() equal m_pos: 10 bytes with m_pos 3 give 10 - 7 = 3.
void InputFile::OpenBytes(std::string_view bytes) {
    Close();
    m_memory = true;
    m_data = bytes.data();
    m_size = bytes.size();
    m_end = bytes.size();
    m_fileOffset = bytes.size();
    m_firstDone = true;
}

void InputFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_memory = false;
    m_data = m_buffer.data();
    m_pos = m_end = 0;
    m_fileOffset = 0;
    m_firstDone = false;
}

// Called only once the buffer is used up, since it overwrites from index 0. With the defaults, a
// new file's first ReadByte reads up to 4096 bytes and each later byte-wise refill up to 64.
bool InputFile::Refill(std::size_t want) {
    if (m_fd < 0) return false;
    std::size_t size = m_firstDone ? std::max(want, kSmallRefill) : std::max(want, m_firstRead);
    m_firstDone = true;
    if (m_buffer.size() < size) m_buffer.resize(size);
    m_data = m_buffer.data();
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data(), size);
    } while (n < 0 && errno == EINTR);
    m_pos = 0;
    m_end = n > 0 ? static_cast<std::size_t>(n) : 0;
    m_fileOffset += m_end;
    return m_end > 0;
}

int InputFile::ReadByteSlow() {
    if (!Refill(1)) return -1;
    return static_cast<unsigned char>(m_data[m_pos++]);
}

std::size_t InputFile::Read(void* out, std::size_t size) {
    char* dest = static_cast<char*>(out);
    std::size_t done = std::min(size, m_end - m_pos);
    std::memcpy(dest, m_data + m_pos, done);
    m_pos += done;
    if (done == size || m_fd < 0) return done;
    // Before the first refill, a Read also goes through the buffer. Read(10) on a new file fetches
    // up to 4096 bytes and leaves the other 4086 buffered.
    if (!m_firstDone) {
        if (!Refill(size - done)) return done;
        std::size_t more = std::min(size - done, m_end - m_pos);
        std::memcpy(dest + done, m_data + m_pos, more);
        m_pos += more;
        done += more;
        if (done == size) return done;
    }
    // Exact read straight into the caller's memory.
    while (done < size) {
        ssize_t n = ::read(m_fd, dest + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
        m_fileOffset += static_cast<std::uint64_t>(n);
    }
    return done;
}

bool InputFile::Skip(std::uint64_t count) {
    std::uint64_t inBuffer = m_end - m_pos;
    if (count <= inBuffer) {
        m_pos += static_cast<std::size_t>(count);
        return true;
    }
    if (m_memory) {
        m_pos = m_end;
        return false;
    }
    std::uint64_t target = m_fileOffset + (count - inBuffer);
    m_pos = m_end = 0;
    m_firstDone = true;
    // Past the end it still seeks to the size, so Offset() then reports the size.
    if (target > m_size) {
        m_fileOffset = m_size;
        ::lseek(m_fd, static_cast<off_t>(m_size), SEEK_SET);
        return false;
    }
    if (::lseek(m_fd, static_cast<off_t>(target), SEEK_SET) < 0) return false;
    m_fileOffset = target;
    return true;
}

}  // namespace platform
