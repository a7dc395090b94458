#pragma once
// The keywords and caption as the XMP packet and the IPTC record of a photo
// hold them: the copies that programs reading neither Windows tags nor our
// own see. Reading reconciles the copies; writing makes them agree.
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
    // IPTC record only: its digest resource does not match it, so a program
    // that knows no XMP changed the record after the packet was last brought
    // in line with it.
    bool staleDigest = false;

    bool operator==(const SharedFields&) const = default;
};

// The keywords text split at ";" with the blanks around each trimmed;
// empty keywords are left out.
std::vector<std::string> SplitKeywords(std::string_view text);
// The way the keywords field shows a list.
std::string JoinKeywords(const std::vector<std::string>& keywords);

// Every keyword of every copy that holds the field, ours first, then those
// of XMP and of IPTC in their order, each once whatever its letter case.
// Our text as it stands when the others add nothing to it; nothing when no
// copy holds the field.
std::optional<std::string> UnionKeywords(const std::optional<std::string>& own, const SharedFields& xmp,
                                         const SharedFields& iptc);
// True when the copies that hold keywords do not hold the same ones.
bool KeywordCopiesDiffer(const std::optional<std::string>& own, const SharedFields& xmp, const SharedFields& iptc);

enum class FieldCopy { Own, Xmp, Iptc };

struct CaptionChoice {
    std::optional<std::string> caption;
    FieldCopy from = FieldCopy::Own;
    bool copiesDiffer = false;
};

// The caption the copies agree on; when they differ, the XMP copy, unless a
// stale IPTC digest shows the record was changed after it, then ours, then
// IPTC's. Line ends and surrounding blanks do not make copies differ.
CaptionChoice ChooseCaption(const std::optional<std::string>& own, const SharedFields& xmp, const SharedFields& iptc);
bool SameCaption(std::string_view a, std::string_view b);

}  // namespace metadata
