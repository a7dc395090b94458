#pragma once
// The caption's line breaks: stored and typed into the form as CR LF, while
// an edit control knows LF alone. The one place for that rule.
#include <string>
#include <string_view>

namespace metadata {

// Every lone line feed gets its carriage return; CR LF pairs and a lone
// carriage return stay as they are.
std::string CaptionWithCrLf(std::string_view caption);
// The caption as an edit control shows it: each CR LF pair a line feed.
std::string CaptionForEditing(std::string_view caption);

}  // namespace metadata
