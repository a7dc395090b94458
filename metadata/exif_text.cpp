/*
 * Turns the bytes of EXIF text values into UTF-8 display text, and stores text back into entries.
 * Each reader converts first and then filters through CleanText: single-byte values via
 * LegacyTextToUtf8, UTF-16 values via Utf16ToUtf8. The readers trim white space and padding around
 * the text. SetText and SetWideText add the terminator the readers expect: one zero byte for
 * ASCII, two for UTF-16.
 */
#include "metadata/exif_text.h"

#include <algorithm>

#include "metadata/exif_data.h"
#include "platform/text_encoding.h"

namespace metadata {

namespace {

// C0 controls, DEL, and the C1 range 0x80–0x9F.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

bool IsExifWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsExifWhiteSpace); }

std::string CleanText(std::string_view bytes) {
    std::string utf8 = platform::LegacyTextToUtf8(bytes);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t start = pos;
        char32_t cp = platform::NextCodePoint(utf8, pos);
        // NextCodePoint advances pos past one code point, and the kept code point's bytes are
        // copied unchanged.
        if (!IsControl(cp) || cp == '\r' || cp == '\n') out.append(utf8, start, pos - start);
    }
    return out;
}

std::string CleanWideText(std::string_view units, bool bigEndian) {
    // An odd trailing byte is not a whole code unit and is dropped; 7 bytes become 6.
    std::string text = platform::Utf16ToUtf8(units.substr(0, units.size() & ~std::size_t(1)), bigEndian);
    std::string_view view = text;
    while (!view.empty() && IsExifWhiteSpace(view.front())) view.remove_prefix(1);
    while (!view.empty() && (view.back() == '\0' || IsExifWhiteSpace(view.back()))) view.remove_suffix(1);
    return CleanText(view);
}

std::string GetAsciiText(const ExifEntry& entry, std::size_t skip) {
    std::string_view value = entry.value;
    if (skip >= value.size()) return {};
    // Trace of "ab \0" (4 bytes): p stays 0, q stays 3 because a zero is not white space, and
    // CleanText then drops the zero, giving "ab ".
    std::size_t p = skip, q = value.size() - 1;
    while (p < q && IsExifWhiteSpace(value[p])) ++p;
    // A value ended by a zero byte keeps the white space before that zero.
    if (p < q)
        while (q > p && IsExifWhiteSpace(value[q])) --q;
    return CleanText(value.substr(p, q - p + 1));
}

std::string GetWideText(const ExifEntry& entry) {
    // Wide text is held as BYTE values read as little-endian UTF-16; any other format, or fewer
    // than 2 bytes, gives empty text.
    if (entry.format != kByte || entry.value.size() < 2) return {};
    return CleanWideText(entry.value, false);
}

std::optional<std::string> ExifData::GetAscii(std::uint16_t directory, std::uint16_t tag) const {
    const ExifEntry* entry = Find(directory, tag);
    if (!entry || entry->format != kAscii) return std::nullopt;
    return GetAsciiText(*entry, 0);
}

std::optional<std::string> ExifData::GetText(std::uint16_t directory, std::uint16_t tag) const {
    const ExifEntry* entry = Find(directory, tag);
    if (!entry) return std::nullopt;
    if (entry->format == kAscii) return GetAsciiText(*entry, 0);
    // Unlike GetAscii, a BYTE entry is also accepted and read as wide text.
    if (entry->format == kByte) return GetWideText(*entry);
    return std::nullopt;
}

void ExifData::SetText(std::uint16_t directory, std::uint16_t tag, std::string_view text) {
    std::string value(text);
    // The count includes the terminator, so "abc" gives count 4.
    value += '\0';
    Set(ExifEntry{directory, tag, kAscii, static_cast<std::uint32_t>(value.size()), value});
}

void ExifData::SetWideText(std::uint16_t directory, std::uint16_t tag, std::string_view text) {
    std::string value = platform::Utf8ToUtf16(text, false);
    // Two zero bytes end the UTF-16 text, so "ab" gives 4 + 2 = 6 bytes, in the order GetWideText
    // reads.
    value.append(2, '\0');
    Set(ExifEntry{directory, tag, kByte, static_cast<std::uint32_t>(value.size()), value});
}

}  // namespace metadata
