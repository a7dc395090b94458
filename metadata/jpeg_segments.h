#pragma once
// The one walk over the segments of a JPEG file's header, shared by the
// reader and the writer so that both agree, byte for byte, on where every
// segment starts and ends. Broken structure is raised as JpegError with its
// fixed message text.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/input_file.h"

namespace metadata {

// 0xFF 0x00 stands for a data byte 0xFF inside entropy-coded data; it is no
// marker at all.
inline constexpr int kStuffedZero = 0x00;
inline constexpr int kMarkerSoi = 0xD8;
inline constexpr int kMarkerEoi = 0xD9;
inline constexpr int kMarkerSos = 0xDA;
inline constexpr int kMarkerApp1 = 0xE1;
inline constexpr int kMarkerApp5 = 0xE5;
inline constexpr int kMarkerApp13 = 0xED;
inline constexpr int kMarkerCom = 0xFE;

bool IsFrameHeader(int marker);
// The header is every segment before the first scan (SOS) or the end of the
// image (EOI): the frame header and the tables after it, and any other
// segment between them, belong to it. Reader and writer both end there.
bool EndsHeader(int marker);
// An APP1 payload that holds an EXIF block (others hold XMP and the like).
bool IsExifPayload(std::string_view payload);

class JpegSegments {
public:
    explicit JpegSegments(platform::InputFile& file) : m_file(file) {}

    // The file must begin with SOI.
    void ExpectStartOfImage();
    // The marker of the next segment; its length is read only when asked
    // for, so that a frame header can be copied as it stands. SOS and EOI end
    // the walk. Markers that carry no segment (a stray second SOI, RSTn, TEM)
    // are passed over: were one taken to have a length, the bytes after it
    // would be misread as a segment. Stray bytes before a marker are dropped
    // with a warning on standard error, and fill bytes are passed over. The
    // rest of a segment the caller did not read is skipped.
    int NextSegment();
    // The current segment's payload size (its length field counts itself).
    std::size_t PayloadSize();
    // The current segment's payload; valid until the next call.
    std::string_view ReadPayload();

private:
    int Byte();
    int NextMarker();

    platform::InputFile& m_file;
    std::string m_payload;
    bool m_lengthRead = true;
    std::size_t m_unread = 0;
};

}  // namespace metadata
