#include "metadata/jpeg_segments.h"

#include <cstdio>

#include "metadata/jpeg_error.h"

namespace metadata {

bool IsFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsExifPayload(std::string_view payload) {
    return payload.starts_with(std::string_view("Exif\0\0", 6));
}

int JpegSegments::Byte() {
    int c = m_file.ReadByte();
    if (c < 0) throw JpegError(kPrematureEof);
    return c;
}

void JpegSegments::ExpectStartOfImage() {
    if (m_file.ReadByte() != 0xFF || m_file.ReadByte() != kMarkerSoi) throw JpegError(kNotAJpegFile);
}

int JpegSegments::NextMarker() {
    int c = Byte();
    bool garbage = false;
    while (c != 0xFF) {
        garbage = true;
        c = Byte();
    }
    do c = Byte();
    while (c == 0xFF);
    if (garbage) std::fputs("Warning: garbage data found in JPEG file\n", stderr);
    return c;
}

std::size_t JpegSegments::ReadLength() {
    int hi = Byte();
    std::size_t length = static_cast<std::size_t>(hi << 8 | Byte());
    if (length < 2) throw JpegError(kBadMarkerLength);
    return length - 2;
}

std::string_view JpegSegments::ReadPayload(std::size_t size) {
    m_payload.resize(size);
    if (m_file.Read(m_payload.data(), size) != size) throw JpegError(kPrematureEof);
    return m_payload;
}

void JpegSegments::Skip(std::size_t size) {
    if (!m_file.Skip(size)) throw JpegError(kPrematureEof);
}

}  // namespace metadata
