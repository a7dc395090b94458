#include "metadata/exif_describe.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "metadata/exif_format.h"
#include "metadata/exif_tags.h"
#include "metadata/exif_text.h"

namespace metadata {

namespace {

// How a tag's display text is made from its formatted value.
enum class Rule {
    AsFormatted,
    Named,     // a whole text found among the names is replaced by its name
    Suffixed,  // a unit follows the number
    Iso,
    Distance,
    WideText,  // the XP tags hold UTF-16 in BYTE values; any other form shows nothing
};

struct ValueName {
    std::string_view code;
    std::string_view name;
};

struct TagDescription {
    std::uint16_t tag;
    std::string_view description;
    Rule rule = Rule::AsFormatted;
    std::span<const ValueName> names = {};
    std::string_view suffix = {};
    bool ownField = false;
};

constexpr bool kOwnField = true;

constexpr ValueName kOrientationNames[] = {
    {"0", "Undefined"}, {"1", "Normal"},    {"2", "Flip horizontally"},       {"3", "Rotate 180 degrees"},
    {"4", "Flip vertically"}, {"5", "Transpose"}, {"6", "Rotate 90 degrees right"}, {"7", "Transverse"},
    {"8", "Rotate 90 degrees left"},
};
constexpr ValueName kExposureProgramNames[] = {{"2", "Auto"}, {"3", "Aperture priority"}, {"4", "Shutter priority"}};
// Compressed bits per pixel, as the cameras' quality settings use them.
constexpr ValueName kCompressionNames[] = {
    {"1", "Basic"}, {"1.0", "Basic"}, {"2", "Normal"}, {"2.0", "Normal"}, {"4", "Fine"}, {"4.0", "Fine"},
};
constexpr ValueName kMeteringNames[] = {{"2", "Center weight"}, {"3", "Spot"}, {"5", "Matrix"}};
// The light source tag. Code 4 is flash light, and cloudy weather is 10:
// a flash photo must not read as taken under clouds.
constexpr ValueName kLightSourceNames[] = {
    {"1", "Sunny"}, {"2", "Florescent"}, {"3", "Incandescent"}, {"4", "Flash"}, {"10", "Cloudy"},
};
constexpr ValueName kFlashNames[] = {{"0", "No"}, {"1", "Yes"}};
// Millimetres per unit, the way older cameras fill this tag in.
constexpr ValueName kFocalPlaneUnitNames[] = {
    {"1", "25.4 (inch)"},      {"2", "25.4 (meter or inch)"}, {"3", "10.0 (centimeter)"},
    {"4", "1.0 (millimeter)"}, {"5", "0.001 (micrometer)"},
};

// Looked up in whatever directory an entry stands: none of these numbers is
// also a GPS or interoperability tag.
constexpr TagDescription kDescriptions[] = {
    {0x010F, "Camera maker"},
    {0x0110, "Camera model"},
    {0x0112, "Orientation", Rule::Named, kOrientationNames},
    {0x829A, "Exposure time", Rule::Suffixed, {}, " seconds"},
    {0x829D, "F-stop"},
    {0x8822, "Exposure program", Rule::Named, kExposureProgramNames},
    {0x8827, "ISO equivalent", Rule::Iso},
    {kTagDateTimeOriginal, "Date taken"},
    {0x9102, "Compression level", Rule::Named, kCompressionNames},
    {0x9201, "Shutter speed"},
    {0x9202, "Aperture"},
    {0x9204, "Exposure bias"},
    {0x9205, "Max. aperture"},
    {0x9206, "Distance to subject", Rule::Distance},
    {0x9207, "Metering mode", Rule::Named, kMeteringNames},
    {0x9208, "White balance", Rule::Named, kLightSourceNames},
    {0x9209, "Flash", Rule::Named, kFlashNames},
    {0x920A, "Focal length", Rule::Suffixed, {}, "mm"},
    {kTagUserComment, "Comment / caption", Rule::AsFormatted, {}, {}, kOwnField},
    {0x9C9B, "Title", Rule::WideText},
    {kTagXpComment, "Comment / caption", Rule::WideText, {}, {}, kOwnField},
    {0x9C9D, "Author", Rule::WideText},
    {kTagXpKeywords, "Keywords", Rule::WideText, {}, {}, kOwnField},
    {0x9C9F, "Subject", Rule::WideText},
    {0xA20E, "Focal plane X res"},
    {0xA210, "Focal plane units", Rule::Named, kFocalPlaneUnitNames},
    {kTagOriginalFileName, "Original file name", Rule::AsFormatted, {}, {}, kOwnField},
    {kTagOldKeywords, "Keywords", Rule::AsFormatted, {}, {}, kOwnField},
    {kTagNeedsWork, "Needs work", Rule::AsFormatted, {}, {}, kOwnField},
    {kTagGrade, "Grade", Rule::AsFormatted, {}, {}, kOwnField},
};

const TagDescription* FindDescription(std::uint16_t tag) {
    auto* end = std::end(kDescriptions);
    auto* found = std::find_if(std::begin(kDescriptions), end, [tag](const auto& d) { return d.tag == tag; });
    return found == end ? nullptr : found;
}

// The number a text starts with, read as atoi reads it; saturated far below
// the 64-bit limit, so that neither a long double text nor the ISO scaling
// can overflow.
std::int64_t LeadingInteger(std::string_view text) {
    constexpr std::int64_t kLimit = 1'000'000'000'000'000;
    std::size_t i = 0;
    while (i < text.size() && IsExifWhiteSpace(text[i])) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = std::min(n * 10 + (text[i] - '0'), kLimit);
    return negative ? -n : n;
}

std::string NamedValue(std::span<const ValueName> names, std::string text) {
    for (const ValueName& n : names)
        if (text == n.code) return std::string(n.name);
    return text;
}

// Some older cameras store the ISO speed as a small code, a two hundredth of it.
std::string IsoValue(std::string text) {
    std::int64_t n = LeadingInteger(text);
    if (n == 0) return text;
    return std::to_string(n < 50 ? n * 200 : n);
}

std::string DescribedValue(const TagDescription& d, const ExifEntry& entry, bool bigEndian) {
    if (d.rule == Rule::WideText) return GetWideText(entry);
    std::string text = FormatValue(entry, bigEndian);
    switch (d.rule) {
    case Rule::Named: return NamedValue(d.names, std::move(text));
    // A unit alone, without its number, would be a row that says nothing.
    case Rule::Suffixed: return text.empty() ? text : text + std::string(d.suffix);
    case Rule::Iso: return IsoValue(std::move(text));
    // The distance 0xFFFFFFFF, read as a signed number, is the standard's infinity.
    case Rule::Distance: return LeadingInteger(text) < 0 ? "Infinity" : text;
    default: return text;
    }
}

}  // namespace

void DescribeExif(const ExifData& exif, std::vector<ExifRow>& rows, bool includeOwnFields) {
    for (const ExifEntry& entry : exif.Entries()) {
        const TagDescription* d = FindDescription(entry.tag);
        if (!d || (d->ownField && !includeOwnFields)) continue;
        std::string value = DescribedValue(*d, entry, exif.IsBigEndian());
        if (!value.empty()) rows.push_back({std::string(d->description), std::move(value)});
    }
}

std::vector<ExifRow> ExifInfoRows(const ExifData& exif) {
    std::vector<ExifRow> rows;
    DescribeExif(exif, rows, false);
    rows.push_back({"Byte Order", exif.IsBigEndian() ? "Motorola (big-endian)" : "Intel (little-endian)"});
    return rows;
}

}  // namespace metadata
