#include "metadata/exif_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "metadata/byte_reader.h"
#include "metadata/exif_tags.h"
#include "metadata/exif_text.h"

namespace metadata {

namespace {

using namespace std::string_view_literals;

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char text[64];
    int length = std::snprintf(text, sizeof text, format, args...);
    return std::string(text, length < 0 ? 0 : std::min<std::size_t>(length, sizeof text - 1));
}

// Up to the first zero byte, trimmed, then cut at the first control character.
std::string FormatAscii(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    while (!bytes.empty() && IsExifWhiteSpace(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && IsExifWhiteSpace(bytes.back())) bytes.remove_suffix(1);
    std::string text = CleanText(bytes);
    // CleanText keeps CR and LF; a one-line display stops at them.
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string FormatNumber(const ByteReader& value, int format) {
    switch (format) {
    case kByte: return Printf("%u", unsigned(std::uint8_t(value.Bytes(0, 1)[0])));
    case kShort: return Printf("%u", unsigned(value.U16(0)));
    case kLong: return Printf("%u", unsigned(value.U32(0)));
    case kRational:
    case kSRational:
        return FormatRational(std::int32_t(value.U32(0)), std::int32_t(value.U32(4)));
    case kSByte: return Printf("%d", int(std::int8_t(value.Bytes(0, 1)[0])));
    case kSShort: return Printf("%d", int(std::int16_t(value.U16(0))));
    case kSLong: return Printf("%d", int(std::int32_t(value.U32(0))));
    case kFloat: return Printf("%f", double(std::bit_cast<float>(value.U32(0))));
    case kDouble: return Printf("%lf", std::bit_cast<double>(value.U64(0)));
    default: return {};  // UNDEFINED and unknown formats have no text
    }
}

}  // namespace

std::string FormatValue(const ExifEntry& entry, bool bigEndian) {
    std::string_view bytes = entry.value;
    int format = entry.format;
    if (entry.tag == kTagUserComment) {
        constexpr std::string_view kAsciiPrefix = "ASCII\0\0\0"sv;
        format = bytes.starts_with(kAsciiPrefix) ? kAscii : kUndefined;
        if (format == kAscii) bytes.remove_prefix(kAsciiPrefix.size());
    }
    if (format == kAscii) return FormatAscii(bytes);
    try {
        return FormatNumber(ByteReader(bytes, bigEndian), format);
    } catch (const JpegError&) {
        return {};  // shorter than one value
    }
}

std::string FormatRational(std::int32_t numerator, std::int32_t denominator) {
    if (denominator == 0) return Printf("%d/%d", numerator, denominator);
    if (numerator == 0) return "0.0";
    std::string text = Printf("%0.12lf", double(numerator) / double(denominator));
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    std::size_t point = text.find('.');
    std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    if (decimals <= 6 && text.front() != '0') return text;
    if (decimals > 6) text.resize(point + 6);
    // Euclid on the signed values, as integer division truncates; 64 bits so
    // that the smallest 32-bit value divided by -1 cannot overflow.
    std::int64_t a = denominator, b = numerator;
    while (b != 0) {
        std::int64_t r = a % b;
        a = b;
        b = r;
    }
    // The sign goes with the numerator: "-1/3", never "1/-3".
    if ((denominator < 0) != (a < 0)) a = -a;
    return text + Printf("  (%lld/%lld)", static_cast<long long>(numerator / a),
                         static_cast<long long>(denominator / a));
}

}  // namespace metadata
