#pragma once
// The one exception of the file-format code. It carries a fixed message text,
// never leaves ReadPhotoExif or WritePhotoExif, and is raised by
// ExifData::Parse for a read outside the block (callers of Parse catch it).
#include <stdexcept>

namespace metadata {

class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kNotAJpegFile[] = "Not a JPEG file";
inline constexpr char kPrematureEof[] = "Premature EOF in JPEG file";
inline constexpr char kBadMarkerLength[] = "Erroneous JPEG marker length";
inline constexpr char kSosWithoutFrame[] = "SOS without prior SOFn";
inline constexpr char kStuffedZeroInHeader[] = "Stuffed zero byte in JPEG header";
inline constexpr char kOutOfRangePointer[] = "Invalid data -- out of range pointer";

}  // namespace metadata
