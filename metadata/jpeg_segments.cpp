/*
 * Walks a JPEG's segments over an input file, with any short read or bad length raised as a
 * JpegError. JpegSegments tracks whether the current segment's length was read and how much
 * payload is left. NextSegment skips whatever payload the caller did not read, PayloadSize reads
 * the length bytes once per segment, and ReadPayload reads the rest into a buffer that is reused.
 */
#include "metadata/jpeg_segments.h"

#include <cstdio>

#include "metadata/jpeg_error.h"

namespace metadata {

namespace {

// These markers carry no length; NextSegment passes over them.
bool IsStandAlone(int marker) { return marker == kMarkerSoi || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

}  // namespace

bool IsFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool EndsHeader(int marker) { return marker == kMarkerSos || marker == kMarkerEoi; }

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
    // Bytes before the next 0xFF are skipped, and one warning is printed for them.
    while (c != 0xFF) {
        garbage = true;
        c = Byte();
    }
    // A marker may be preceded by several 0xFF fill bytes; the first byte that is not 0xFF is the
    // marker.
    do c = Byte();
    while (c == 0xFF);
    if (garbage) std::fputs("Warning: garbage data found in JPEG file\n", stderr);
    return c;
}

int JpegSegments::NextSegment() {
    // If the caller never asked for the size, the length bytes are still unread, so they are read
    // first to learn how much to skip.
    if (!m_lengthRead) PayloadSize();
    if (m_unread > 0 && !m_file.Skip(m_unread)) throw JpegError(kPrematureEof);
    m_unread = 0;
    int marker;
    do marker = NextMarker();
    while (IsStandAlone(marker));
    m_lengthRead = false;
    return marker;
}

std::size_t JpegSegments::PayloadSize() {
    if (!m_lengthRead) {
        int hi = Byte();
        // The length counts its own two bytes: 0x00 0x10 leaves 14 payload bytes.
        std::size_t length = static_cast<std::size_t>(hi << 8 | Byte());
        if (length < 2) throw JpegError(kBadMarkerLength);
        m_unread = length - 2;
        m_lengthRead = true;
    }
    return m_unread;
}

std::string_view JpegSegments::ReadPayload() {
    // The returned view stays valid only until the next ReadPayload resizes the buffer.
    m_payload.resize(PayloadSize());
    if (m_file.Read(m_payload.data(), m_payload.size()) != m_payload.size()) throw JpegError(kPrematureEof);
    m_unread = 0;
    return m_payload;
}

}  // namespace metadata
