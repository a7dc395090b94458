#pragma once
// Texts as JSON string literals for scripts: always valid UTF-8, whatever
// bytes a file name holds.
#include <string>
#include <string_view>

namespace cli {

// The text quoted and escaped; bytes that are no UTF-8 become U+FFFD, as a
// file name that is not UTF-8 is shown everywhere else.
std::string JsonString(std::string_view text);

}  // namespace cli
