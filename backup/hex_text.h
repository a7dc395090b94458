#pragma once
// The hexadecimal form of a backed-up EXIF block.
#include <cstddef>
#include <string>
#include <string_view>

namespace backup {

// Upper-case pairs, 24 to a line; lines after the first are indented by four
// spaces; the very last pair is followed by one space.
void AppendHexLines(std::string& out, std::string_view bytes);

// Decodes pairs of hexadecimal digits (either case), skipping white space
// between them, until the end or the first position that does not start a
// pair. The bytes are written over the text from its start, which the
// decoding never overtakes; returns how many were written.
std::size_t DecodeHexInPlace(char* text, std::size_t size);

}  // namespace backup
