/*
 * Turns any byte string into a JSON string literal one code point at a time. NextCodePoint decodes
 * each step, and a lone byte of 0x80 or above becomes U+FFFD. AppendEscaped then writes quotes,
 * backslashes and control characters as escapes and everything else as UTF-8.
 */
#include "cli/json_text.h"

#include <cstdio>

#include "platform/text_encoding.h"

namespace cli {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendEscaped(std::string& out, char32_t cp) {
    switch (cp) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (cp < 0x20 || cp == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(cp));
        out += escaped;
        return;
    }
    platform::AppendUtf8(out, cp);
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        char32_t cp = platform::NextCodePoint(text, pos);
        // The decoder reads a stray byte as Windows-1252; here it is no character at all.
        bool stray = pos == start + 1 && static_cast<unsigned char>(text[start]) >= 0x80;
        AppendEscaped(out, stray ? kReplacement : cp);
    }
    return out + "\"";
}

}  // namespace cli
