#pragma once
// A read-only file read at given offsets, which several threads may read at
// once and which can tell whether it is still the version it was when opened.
// Kept open, it also keeps that version readable after the name has been
// given to a newer file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_status.h"

namespace platform {

class PositionalFile {
public:
    PositionalFile() = default;
    ~PositionalFile();
    PositionalFile(const PositionalFile&) = delete;
    PositionalFile& operator=(const PositionalFile&) = delete;

    // Only a regular file opens.
    bool Open(const std::string& path);
    std::uint64_t Size() const { return static_cast<std::uint64_t>(m_status.size); }
    // The status and identity taken when it was opened.
    const FileStatus& Status() const { return m_status; }
    const FileIdentity& Identity() const { return m_identity; }

    // Reads up to `size` bytes at `offset`; fewer only at the end of the file
    // or on a read error.
    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t size) const;
    // False once the file has been written to (or cut short) since it was opened.
    bool IsUnchanged() const;

private:
    int m_fd = -1;
    FileStatus m_status;
    FileIdentity m_identity;
};

}  // namespace platform
