#pragma once
// Turning the bytes of a text value into the UTF-8 text the program shows.
#include <string>
#include <string_view>

namespace metadata {

bool IsExifWhiteSpace(char c);
// True when the text holds nothing but white space (or nothing at all).
bool IsBlank(std::string_view text);
// UTF-8 as it stands, other bytes as Windows-1252; then every control
// character except CR and LF is dropped.
std::string CleanText(std::string_view bytes);
// UTF-16 code units to clean UTF-8 text: leading white space and trailing
// white space or zeros trimmed, as Windows pads its XP tags.
std::string CleanWideText(std::string_view units, bool bigEndian);

}  // namespace metadata
