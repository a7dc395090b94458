/*
 * Gives a saved EXIF block default tags, never overwriting an entry that already has the same
 * directory and tag. IFD0 gets its resolution and positioning tags only when the whole block is
 * new. The Exif directory gets its version, configuration, colour space and optional pixel size
 * only when it holds entries but no entry carries its number as a tag. Values are encoded in the
 * block's own byte order before they are appended.
 */
#include "metadata/required_tags.h"

#include <string>

namespace metadata {

namespace {

constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;
constexpr std::uint16_t kTagYCbCrPositioning = 0x0213;
constexpr std::uint16_t kTagExifVersion = 0x9000;
constexpr std::uint16_t kTagComponentsConfiguration = 0x9101;
constexpr std::uint16_t kTagFlashpixVersion = 0xA000;
constexpr std::uint16_t kTagColorSpace = 0xA001;
constexpr std::uint16_t kTagExifImageWidth = 0xA002;
constexpr std::uint16_t kTagExifImageHeight = 0xA003;

// Keeps the low `bytes` bytes of `value`, most significant first when big-endian: Number(2, 2,
// true) gives "\0\2", Number(2, 2, false) gives "\2\0". Higher bytes are dropped.
std::string Number(std::uint32_t value, int bytes, bool bigEndian) {
    std::string out(bytes, '\0');
    for (int i = 0; i < bytes; ++i) out[bigEndian ? bytes - 1 - i : i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

// `value` is already encoded, and its count is its byte length divided by the format's element
// size. An existing entry wins even if its format differs.
void AddIfMissing(ExifData& exif, std::uint16_t directory, std::uint16_t tag, int format, std::string value) {
    if (exif.Find(directory, tag)) return;
    auto count = static_cast<std::uint32_t>(value.size() / FormatSize(format));
    exif.Append(ExifEntry{directory, tag, format, count, std::move(value)});
}

bool HoldsDirectory(const ExifData& exif, std::uint16_t directory) {
    for (const ExifEntry& entry : exif.Entries())
        if (entry.directory == directory) return true;
    return false;
}

bool PointsTo(const ExifData& exif, std::uint16_t directory) {
    for (const ExifEntry& entry : exif.Entries())
        if (entry.tag == directory) return true;
    return false;
}

}  // namespace

void AddRequiredTags(ExifData& exif, bool newBlock, std::uint32_t width, std::uint32_t height) {
    bool big = exif.bigEndian;
    if (newBlock) {
        // 72 dots per inch: what a block says when nothing is known of the print size.
        std::string dpi = Number(72, 4, big) + Number(1, 4, big);
        AddIfMissing(exif, kIfd0, kTagXResolution, kRational, dpi);
        AddIfMissing(exif, kIfd0, kTagYResolution, kRational, dpi);
        AddIfMissing(exif, kIfd0, kTagResolutionUnit, kShort, Number(2, 2, big));
        AddIfMissing(exif, kIfd0, kTagYCbCrPositioning, kShort, Number(1, 2, big));
    }
    // Stops when the Exif directory has no entries, or when some entry's tag equals that
    // directory's number.
    if (!HoldsDirectory(exif, kExifIfd) || PointsTo(exif, kExifIfd)) return;
    AddIfMissing(exif, kExifIfd, kTagExifVersion, kUndefined, "0230");
    AddIfMissing(exif, kExifIfd, kTagComponentsConfiguration, kUndefined, std::string("\1\2\3\0", 4));
    AddIfMissing(exif, kExifIfd, kTagFlashpixVersion, kUndefined, "0100");
    AddIfMissing(exif, kExifIfd, kTagColorSpace, kShort, Number(0xFFFF, 2, big));  // uncalibrated: no claim made
    // Zero is the caller's way to say the size is unknown, so no size tags are written.
    if (width == 0 || height == 0) return;
    AddIfMissing(exif, kExifIfd, kTagExifImageWidth, kLong, Number(width, 4, big));
    AddIfMissing(exif, kExifIfd, kTagExifImageHeight, kLong, Number(height, 4, big));
}

}  // namespace metadata
