#pragma once
// Walking the segments of a JPEG file's header. Broken structure is raised as
// JpegError with its fixed message text.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/input_file.h"

namespace metadata {

inline constexpr int kMarkerSoi = 0xD8;
inline constexpr int kMarkerEoi = 0xD9;
inline constexpr int kMarkerSos = 0xDA;
inline constexpr int kMarkerApp1 = 0xE1;
inline constexpr int kMarkerApp5 = 0xE5;
inline constexpr int kMarkerCom = 0xFE;

bool IsFrameHeader(int marker);
// An APP1 payload that holds an EXIF block (others hold XMP and the like).
bool IsExifPayload(std::string_view payload);

class JpegSegments {
public:
    explicit JpegSegments(platform::InputFile& file) : m_file(file) {}

    // The file must begin with SOI.
    void ExpectStartOfImage();
    // The next marker: stray bytes before it are dropped with a warning on
    // standard error, and fill bytes are passed over.
    int NextMarker();
    // A segment's payload size (its length field counts itself).
    std::size_t ReadLength();
    // Valid until the next call.
    std::string_view ReadPayload(std::size_t size);
    void Skip(std::size_t size);

private:
    int Byte();

    platform::InputFile& m_file;
    std::string m_payload;
};

}  // namespace metadata
