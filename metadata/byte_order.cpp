#include "metadata/byte_order.h"

#include <algorithm>
#include <string_view>

#include "metadata/exif_tags.h"

namespace metadata {

namespace {

using namespace std::string_view_literals;

constexpr int kIfdFormat = 13;  // a LONG that points to a directory
constexpr std::string_view kUnicodePrefix = "UNICODE\0"sv;

// Bytes of each number whose order the block decides; 1 for a value read byte by byte.
std::size_t NumberSize(int format) {
    switch (format) {
    case kShort:
    case kSShort:
        return 2;
    case kLong:
    case kSLong:
    case kRational:  // two LONGs, numerator and denominator, each in the block's order
    case kSRational:
    case kFloat:
    case kIfdFormat:
        return 4;
    case kDouble:
        return 8;
    default:
        return 1;
    }
}

void ReverseEach(std::string& value, std::size_t from, std::size_t size) {
    for (std::size_t at = from; at + size <= value.size(); at += size)
        std::reverse(value.begin() + static_cast<std::ptrdiff_t>(at),
                     value.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// A UNICODE comment is UTF-16 in the block's byte order, as its readers take
// it, unless a byte-order mark says which.
bool IsUnicodeCommentInBlockOrder(const ExifEntry& entry) {
    if (entry.directory != kExifIfd || entry.tag != kTagUserComment) return false;
    std::string_view value = entry.value;
    if (!value.starts_with(kUnicodePrefix)) return false;
    value.remove_prefix(kUnicodePrefix.size());
    return !value.starts_with("\xFF\xFE"sv) && !value.starts_with("\xFE\xFF"sv);
}

}  // namespace

void SwapByteOrder(ExifEntry& entry) {
    if (entry.directory == kExifIfd && entry.tag == kTagMakerNote) return;
    if (IsUnicodeCommentInBlockOrder(entry)) {
        ReverseEach(entry.value, kUnicodePrefix.size(), 2);
        return;
    }
    std::size_t size = NumberSize(entry.format);
    if (size > 1) ReverseEach(entry.value, 0, size);
}

}  // namespace metadata
