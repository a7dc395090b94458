/*
 * Converts caption line breaks between the stored CR LF form and an edit control's LF form.
 */
#include "metadata/caption_lines.h"

namespace metadata {

std::string CaptionWithCrLf(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '\n' && (i == 0 || caption[i - 1] != '\r')) out += '\r';
        out += caption[i];
    }
    return out;
}

std::string CaptionForEditing(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i)
        if (!(caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n')) out += caption[i];
    return out;
}

}  // namespace metadata
