#pragma once
// The keywords and caption as the XMP packet and the IPTC record of a photo
// hold them: the copies that programs reading neither Windows tags nor our
// own see.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace metadata {

struct SharedFields {
    // Absent: the packet or record does not hold the field (on writing: leave
    // it as it is). Empty: it holds none (on writing: remove it).
    std::optional<std::string> keywords;
    std::optional<std::string> caption;

    bool operator==(const SharedFields&) const = default;
};

// The keywords text split at ";" with the blanks around each trimmed;
// empty keywords are left out.
std::vector<std::string> SplitKeywords(std::string_view text);
// The way the keywords field shows a list.
std::string JoinKeywords(const std::vector<std::string>& keywords);

}  // namespace metadata
