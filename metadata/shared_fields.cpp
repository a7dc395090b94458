#include "metadata/shared_fields.h"

#include "metadata/exif_text.h"

namespace metadata {

std::vector<std::string> SplitKeywords(std::string_view text) {
    std::vector<std::string> keywords;
    while (!text.empty()) {
        std::size_t end = text.find(';');
        std::string_view keyword = text.substr(0, end);
        while (!keyword.empty() && IsExifWhiteSpace(keyword.front())) keyword.remove_prefix(1);
        while (!keyword.empty() && IsExifWhiteSpace(keyword.back())) keyword.remove_suffix(1);
        if (!keyword.empty()) keywords.emplace_back(keyword);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return keywords;
}

std::string JoinKeywords(const std::vector<std::string>& keywords) {
    std::string text;
    for (const std::string& keyword : keywords) {
        if (!text.empty()) text += "; ";
        text += keyword;
    }
    return text;
}

}  // namespace metadata
