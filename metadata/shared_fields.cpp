/*
 * Reconciles the keywords and caption held in our own field, the XMP packet and the IPTC record.
 * Keywords are split at ";", trimmed and compared through platform::LowerCase. A union keeps the
 * first spelling met, scanning our copy first. A difference check ignores order and repeats. A
 * caption is taken as is when all present copies agree, and otherwise chosen by the IPTC digest
 * flag.
 */
#include "metadata/shared_fields.h"

#include <algorithm>

#include "metadata/exif_text.h"
#include "platform/text_encoding.h"

namespace metadata {

namespace {

// The keyword lists of the copies that hold the field, ours first.
std::vector<std::vector<std::string>> KeywordLists(const std::optional<std::string>& own, const SharedFields& xmp,
                                                   const SharedFields& iptc) {
    // Order is ours, XMP, IPTC, and absent copies are skipped, so front() is our list only when we
    // hold the field.
    std::vector<std::vector<std::string>> lists;
    for (const auto* text : {&own, &xmp.keywords, &iptc.keywords})
        if (*text) lists.push_back(SplitKeywords(**text));
    return lists;
}

// Sorted and deduplicated, so "b; A; a" and "a; B" compare equal.
std::vector<std::string> Lowered(const std::vector<std::string>& keywords) {
    std::vector<std::string> lowered;
    for (const std::string& keyword : keywords) lowered.push_back(platform::LowerCase(keyword));
    std::sort(lowered.begin(), lowered.end());
    lowered.erase(std::unique(lowered.begin(), lowered.end()), lowered.end());
    return lowered;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsExifWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsExifWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

// " a ;; b; " yields ["a", "b"]. The empty piece between the semicolons and the blank tail are
// trimmed to nothing and dropped.
std::vector<std::string> SplitKeywords(std::string_view text) {
    std::vector<std::string> keywords;
    while (!text.empty()) {
        std::size_t end = text.find(';');
        std::string_view keyword = Trimmed(text.substr(0, end));
        if (!keyword.empty()) keywords.emplace_back(keyword);
        // With no ";" left, the last piece was just taken, so the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return keywords;
}

// An empty list gives an empty string.
std::string JoinKeywords(const std::vector<std::string>& keywords) {
    std::string text;
    for (const std::string& keyword : keywords) {
        if (!text.empty()) text += "; ";
        text += keyword;
    }
    return text;
}

std::optional<std::string> UnionKeywords(const std::optional<std::string>& own, const SharedFields& xmp,
                                         const SharedFields& iptc) {
    // A search asks this of every block in the backup, which holds no copies.
    if (!xmp.keywords && !iptc.keywords) return own;
    auto lists = KeywordLists(own, xmp, iptc);
    // Empty only when our copy is absent too, since at least one copy was shown to hold the field.
    if (lists.empty()) return std::nullopt;
    std::vector<std::string> all, seen;
    for (const auto& list : lists) {
        for (const std::string& keyword : list) {
            std::string lowered = platform::LowerCase(keyword);
            // A linear search, so time grows with the square of the keyword count.
            if (std::find(seen.begin(), seen.end(), lowered) != seen.end()) continue;
            seen.push_back(std::move(lowered));
            all.push_back(keyword);
        }
    }
    if (own && all.size() == lists.front().size()) return own;
    return JoinKeywords(all);
}

// With no copy or a single copy, nothing can differ and the result is false.
bool KeywordCopiesDiffer(const std::optional<std::string>& own, const SharedFields& xmp, const SharedFields& iptc) {
    auto lists = KeywordLists(own, xmp, iptc);
    for (const auto& list : lists)
        if (Lowered(list) != Lowered(lists.front())) return true;
    return false;
}

// Drops every '\r' so "a\r\nb" equals "a\nb"; blanks inside the text still count.
bool SameCaption(std::string_view a, std::string_view b) {
    auto lines = [](std::string_view text) {
        std::string out;
        for (char c : Trimmed(text))
            if (c != '\r') out += c;
        return out;
    };
    return lines(a) == lines(b);
}

CaptionChoice ChooseCaption(const std::optional<std::string>& own, const SharedFields& xmp, const SharedFields& iptc) {
    struct Copy {
        const std::optional<std::string>& text;
        FieldCopy from;
    };
    // Each present copy is compared with the first present one only, in the order ours, XMP, IPTC.
    const Copy copies[] = {{own, FieldCopy::Own}, {xmp.caption, FieldCopy::Xmp}, {iptc.caption, FieldCopy::Iptc}};
    const Copy* first = nullptr;
    bool differ = false;
    for (const Copy& copy : copies) {
        if (!copy.text) continue;
        if (!first) first = &copy;
        else if (!SameCaption(*copy.text, *first->text)) differ = true;
    }
    // No copy holds a caption: an empty choice from Own that does not differ.
    if (!first) return {};
    if (!differ) return {first->text, first->from, false};
    // As the Metadata Working Group advises: a program that knew XMP kept the
    // packet in line, so it holds the latest caption; a record changed since
    // its digest was taken was changed by a program that did not.
    if (iptc.caption && iptc.staleDigest) return {iptc.caption, FieldCopy::Iptc, true};
    // Example: ours "A", no XMP, IPTC "B" with a fresh digest: ours is returned.
    if (xmp.caption) return {xmp.caption, FieldCopy::Xmp, true};
    return {own, FieldCopy::Own, true};
}

}  // namespace metadata
