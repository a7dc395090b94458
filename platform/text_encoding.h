#pragma once
// Texts are UTF-8 throughout the program. Texts that arrive from files written
// on Windows (EXIF blocks, the options file, backup files) may be in the
// Windows-1252 code page or in UTF-16; these helpers turn them into UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

bool IsValidUtf8(std::string_view text);

// Each byte taken as a Windows-1252 character.
std::string Windows1252ToUtf8(std::string_view text);

// Valid UTF-8 stays as it is; anything else is read as Windows-1252.
std::string LegacyTextToUtf8(std::string_view text);

// UTF-16 code units (little- or big-endian bytes) to UTF-8; unpaired
// surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-8 (invalid bytes read as Windows-1252) to UTF-16 code units in bytes.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

// Decodes one code point at text[pos]; advances pos. Invalid sequences give
// the Windows-1252 meaning of their first byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

void AppendUtf8(std::string& out, char32_t cp);

// Every letter in lower case by Unicode's simple mappings ("ÉTÉ" gives
// "été"), whatever locale the program runs in; for comparisons that ignore
// letter case.
std::string LowerCase(std::string_view text);

// At most `count` characters from the start, never part of one.
std::string FirstCharacters(std::string_view text, std::size_t count);

}  // namespace platform
