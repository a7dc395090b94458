#pragma once
// Every read from an EXIF block goes through this reader, so that no offset
// taken from the block can reach outside it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "metadata/jpeg_error.h"

namespace metadata {

class ByteReader {
public:
    ByteReader(std::string_view bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    std::size_t Size() const { return m_bytes.size(); }
    bool BigEndian() const { return m_bigEndian; }
    void SetBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }

    // Offsets and sizes are 64-bit so that offset + size cannot wrap; the
    // comparison is written so that it cannot overflow either.
    std::string_view Bytes(std::uint64_t offset, std::uint64_t size) const {
        if (size > m_bytes.size() || offset > m_bytes.size() - size)
            throw JpegError(kOutOfRangePointer);
        return m_bytes.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    }

    std::uint16_t U16(std::uint64_t offset) const {
        auto b = Bytes(offset, 2);
        return static_cast<std::uint16_t>(m_bigEndian ? Byte(b, 0) << 8 | Byte(b, 1)
                                                      : Byte(b, 1) << 8 | Byte(b, 0));
    }

    std::uint32_t U32(std::uint64_t offset) const {
        auto b = Bytes(offset, 4);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | Byte(b, m_bigEndian ? i : 3 - i);
        return value;
    }

    std::uint64_t U64(std::uint64_t offset) const {
        std::uint64_t first = U32(offset), second = U32(offset + 4);
        return m_bigEndian ? first << 32 | second : second << 32 | first;
    }

private:
    static std::uint32_t Byte(std::string_view b, int i) { return static_cast<unsigned char>(b[i]); }

    std::string_view m_bytes;
    bool m_bigEndian;
};

}  // namespace metadata
