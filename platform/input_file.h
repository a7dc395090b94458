#pragma once
// A read-only file read through a small buffer. Made for walking the segment
// headers of a photo: one 4 KiB first read usually holds every header, later
// reads fetch exactly what is asked, and skipped spans are seeked over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

namespace platform {

class InputFile {
public:
    explicit InputFile(std::size_t firstRead = 4096) : m_firstRead(firstRead) {}
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Only a regular file opens: anything else (a pipe named like a photo)
    // could block a read for ever.
    bool Open(const std::string& path);
    // Reads bytes already in memory (kept by the caller) as if they were a file.
    void OpenBytes(std::string_view bytes);
    void Close();
    bool IsOpen() const { return m_fd >= 0 || m_memory; }

    // Next byte, or -1 at the end of the file (or on a read error).
    int ReadByte() {
        if (m_pos < m_end) return static_cast<unsigned char>(m_data[m_pos++]);
        return ReadByteSlow();
    }
    // Reads up to size bytes; returns how many were read (fewer only at the end).
    std::size_t Read(void* out, std::size_t size);
    // Moves forward by count bytes; false when that passes the end of the file.
    bool Skip(std::uint64_t count);
    // File offset of the next byte to be read.
    std::uint64_t Offset() const { return m_fileOffset - (m_end - m_pos); }
    std::uint64_t Size() const { return m_size; }
    // The open file's status, taken when it was opened.
    const FileStatus& Status() const { return m_status; }

private:
    int ReadByteSlow();
    bool Refill(std::size_t want);

    int m_fd = -1;
    bool m_memory = false;
    const char* m_data = nullptr;  // the buffer, or the caller's bytes
    std::size_t m_firstRead;
    bool m_firstDone = false;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::uint64_t m_fileOffset = 0;  // file offset of m_buffer[m_end]
    std::uint64_t m_size = 0;
    FileStatus m_status;
};

}  // namespace platform
