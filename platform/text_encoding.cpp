/*
 * Converts between UTF-8, UTF-16 bytes and Windows-1252. Utf8SequenceLength is the one validator:
 * it decodes a sequence and rejects overlong forms, surrogates and values past U+10FFFF.
 * NextCodePoint reads a single invalid byte as Windows-1252 instead. So Utf8ToUtf16, LowerCase and
 * FirstCharacters accept mixed or legacy text and advance at least one byte per step.
 */
#include "platform/text_encoding.h"

#include <locale.h>
#include <wctype.h>

namespace platform {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five unassigned ones map to C1 controls.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252(unsigned char byte) {
    // Bytes outside 0x80 to 0x9F equal their code point, so 0xE9 gives U+00E9.
    if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
    return byte;
}

// Length of the valid UTF-8 sequence at pos, 0 when it is not valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos, char32_t& cp) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(pos);
    if (first < 0x80) {
        cp = first;
        return 1;
    }
    std::size_t length;
    char32_t min;
    // For bytes C3 A9, first & 0xE0 is 0xC0, giving length 2 and cp 0x03. The loop then makes
    // (0x03 << 6) | 0x29 = 0xE9, which is at least min 0x80 and therefore valid.
    if ((first & 0xE0) == 0xC0) { length = 2; cp = first & 0x1F; min = 0x80; }
    else if ((first & 0xF0) == 0xE0) { length = 3; cp = first & 0x0F; min = 0x800; }
    else if ((first & 0xF8) == 0xF0) { length = 4; cp = first & 0x07; min = 0x10000; }
    else return 0;
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The min check rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

void AppendUtf16(std::string& out, char16_t unit, bool bigEndian) {
    char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    if (bigEndian) { out += hi; out += lo; }
    else { out += lo; out += hi; }
}

}  // namespace

// U+00E9 is below 0x800, so it becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view text) {
    char32_t cp;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t n = Utf8SequenceLength(text, pos, cp);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) AppendUtf8(out, Cp1252(static_cast<unsigned char>(c)));
    return out;
}

std::string LegacyTextToUtf8(std::string_view text) {
    // A single invalid byte sends the whole text through Windows-1252. Valid C3 A9 followed by a
    // stray 0xFF is converted byte by byte, so the C3 A9 pair no longer reads as one character.
    if (IsValidUtf8(text)) return std::string(text);
    return Windows1252ToUtf8(text);
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    char32_t cp;
    std::size_t n = Utf8SequenceLength(text, pos, cp);
    if (n == 0) return Cp1252(static_cast<unsigned char>(text[pos++]));
    pos += n;
    return cp;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // An odd trailing byte makes no whole unit and is dropped.
    std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char16_t {
        auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? static_cast<char16_t>(b0 << 8 | b1) : static_cast<char16_t>(b1 << 8 | b0);
    };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t cp = unit(i);
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. A lone surrogate becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = NextCodePoint(text, pos);
        // The reverse of the pairing above: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D
        // give D83D and whose low ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            AppendUtf16(out, static_cast<char16_t>(0xD800 + (cp >> 10)), bigEndian);
            AppendUtf16(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
        } else {
            AppendUtf16(out, static_cast<char16_t>(cp), bigEndian);
        }
    }
    return out;
}

// ASCII is lowered by hand, and other code points through towlower_l. When newlocale fails,
// non-ASCII code points are copied unchanged. Invalid bytes come out as the UTF-8 of their
// Windows-1252 reading.
std::string LowerCase(std::string_view text) {
    // The C.UTF-8 tables know every script; the process's own locale may be
    // plain "C", which lowers A to Z only.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = NextCodePoint(text, pos);
        if (cp < 0x80) out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp);
        else AppendUtf8(out, unicode ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), unicode)) : cp);
    }
    return out;
}

// Counts code points, with an invalid byte counting as one. The result is an unconverted prefix of
// the input: C3 A9 'x' with count 1 gives C3 A9.
std::string FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) NextCodePoint(text, pos);
    return std::string(text.substr(0, pos));
}

}  // namespace platform
