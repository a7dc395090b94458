#include "platform/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <libgen.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/deferred_close.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = sys::Write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string copy = path;
    return dirname(copy.data());
}

void SyncFolder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    sys::Fsync(dir);
    ::close(dir);
}

// "<target>.tmp", then ".tmp1" and so on; a name at the file system's
// limit is cut short first, so that a photo with the longest name a folder
// allows can still be rewritten.
std::string TemporaryName(const std::string& target, int attempt) {
    std::string suffix = ".tmp" + (attempt ? std::to_string(attempt) : std::string());
    std::size_t nameStart = target.rfind('/') + 1;  // 0 without a folder
    std::size_t nameLength = target.size() - nameStart;
    if (nameLength + suffix.size() <= NAME_MAX) return target + suffix;
    return target.substr(0, nameStart + NAME_MAX - suffix.size()) + suffix;
}

// The file a write to `target` is meant for: a link's final target, so that
// the link stays a link and the file it names gets the new content. False
// for a link that leads nowhere (dangling, or round in a loop).
bool FinalTarget(const std::string& target, std::string& out, std::string& error) {
    struct stat st{};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        out = target;
        return true;
    }
    char* real = realpath(target.c_str(), nullptr);
    if (!real) {
        error = std::strerror(errno);
        return false;
    }
    out = real;
    std::free(real);
    return true;
}

}  // namespace

FolderSyncBatch::~FolderSyncBatch() {
    for (const std::string& folder : m_folders) SyncFolder(folder);
}

void FolderSyncBatch::Defer(const std::string& path) { DeferFolder(FolderOf(path)); }

void FolderSyncBatch::DeferFolder(std::string folder) {
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end()) m_folders.push_back(std::move(folder));
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const std::string& target) {
    Discard();
    m_failed = false;
    m_error.clear();
    if (!FinalTarget(target, m_final, m_error)) return false;
    // A new file gets the usual mode narrowed by the umask; a replaced one keeps its own.
    bool replacing = false;
    mode_t mode = 0;
    struct stat st{};
    if (stat(m_final.c_str(), &st) == 0) {
        replacing = true;
        mode = st.st_mode & 07777;
    }
    // Beside the final target: a rename moves a file within its file system only.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = TemporaryName(m_final, attempt);
        int fd = sys::Open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd >= 0) {
            // Set after creation so that the umask does not narrow a kept mode;
            // without it the photo would come back with another mode.
            if (replacing && sys::Fchmod(fd, mode | S_IWUSR) != 0) {
                m_error = std::strerror(errno);
                ::close(fd);
                sys::Unlink(name.c_str());
                return false;
            }
            m_fd = fd;
            m_temp = name;
            m_buffer.reserve(kBufferSize);
            return true;
        }
        if (errno != EEXIST) break;
    }
    m_error = std::strerror(errno);
    return false;
}

bool AtomicFile::Flush() {
    if (m_failed) return false;
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
        m_error = std::strerror(errno);
        m_failed = true;
    }
    m_buffer.clear();
    return !m_failed;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_failed) return false;
    if (m_buffer.size() + size > kBufferSize) {
        if (!Flush()) return false;
        if (size >= kBufferSize) {
            if (WriteAll(m_fd, static_cast<const char*>(data), size)) return true;
            m_error = std::strerror(errno);
            m_failed = true;
            return false;
        }
    }
    m_buffer.append(static_cast<const char*>(data), size);
    return true;
}

bool AtomicFile::CopyRest(InputFile& source) {
    // No bigger than what is left, and never cleared: a small photo's save
    // would otherwise spend more on a fresh megabyte than on its own bytes.
    std::uint64_t left = source.Size() > source.Offset() ? source.Size() - source.Offset() : 0;
    std::size_t size = static_cast<std::size_t>(std::clamp<std::uint64_t>(left, 4096, 1 << 20));
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    while (std::size_t n = source.Read(buffer.get(), size))
        if (!Write(buffer.get(), n)) return false;
    return true;
}

bool AtomicFile::Commit(const ReplaceOptions& options) {
    if (m_fd < 0) return false;
    bool ok = Flush();
    // Before the fsync, so that the times and mode reach the disk with the content.
    if (ok) Keep(options);
    if (ok && m_modifiedNs >= 0) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {m_modifiedNs / 1'000'000'000, long(m_modifiedNs % 1'000'000'000)}};
        if (sys::SetTimes(m_temp.c_str(), times) != 0) {
            m_error = std::strerror(errno);
            ok = false;
        }
    }
    if (ok && sys::Fsync(m_fd) != 0) {
        m_error = std::strerror(errno);
        ok = false;
    }
    if (ok) GetOpenFileIdentity(m_fd, m_committed);
    if (::close(m_fd) != 0 && ok) {
        m_error = std::strerror(errno);
        ok = false;
    }
    m_fd = -1;
    struct stat st{};
    if (ok && stat(m_final.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        m_error = "read-only";
        ok = false;
    }
    // Held open across the rename, the replaced file is let go later, and the
    // caller does not wait for the kernel to drop its cached pages.
    int replaced = ok ? ::open(m_final.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
    if (ok && sys::Rename(m_temp.c_str(), m_final.c_str()) != 0) {
        m_error = std::strerror(errno);
        ok = false;
    }
    CloseLater(replaced);
    if (!ok) {
        sys::Unlink(m_temp.c_str());
        m_temp.clear();
        return false;
    }
    if (options.folderSync)
        options.folderSync->Defer(m_final);
    else
        SyncFolder(FolderOf(m_final));
    m_temp.clear();
    return true;
}

// Best effort: a failure leaves the put-back after the rename to the caller.
void AtomicFile::Keep(const ReplaceOptions& options) {
    if (options.mode) sys::Fchmod(m_fd, *options.mode & 07777);
    if (options.times) SetFileTimes(m_temp, *options.times);
}

void AtomicFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        sys::Unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_buffer.clear();
}

void SyncFolderOf(const std::string& path) { SyncFolder(FolderOf(path)); }

bool WriteFileAtomically(const std::string& path, std::string_view data, const ReplaceOptions& options) {
    AtomicFile file;
    return file.Open(path) && file.Write(data) && file.Commit(options);
}

namespace {

// Opens a regular file for reading, or fails. Not blocking, so that a named
// pipe in its place is opened at once and then refused: a plain open would
// wait for a writer that never comes.
int OpenRegularFile(const std::string& path, struct stat& st) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads up to size bytes into out; fewer when the file shrank meanwhile.
void ReadInto(int fd, std::string& out, std::size_t size) {
    out.resize(size);
    std::size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize) {
    struct stat st{};
    int fd = OpenRegularFile(path, st);
    if (fd < 0) return false;
    bool ok = static_cast<std::size_t>(st.st_size) <= maxSize;
    if (ok) ReadInto(fd, out, static_cast<std::size_t>(st.st_size));
    ::close(fd);
    return ok;
}

bool ReadFileStart(const std::string& path, std::string& out, std::size_t maxSize) {
    struct stat st{};
    int fd = OpenRegularFile(path, st);
    if (fd < 0) return false;
    ReadInto(fd, out, std::min(static_cast<std::size_t>(st.st_size), maxSize));
    ::close(fd);
    return true;
}

}  // namespace platform
