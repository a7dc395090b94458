/*
 * Reads the fields that older versions kept outside the EXIF block and merges them in.
 * ReadLegacyInfoBlock takes labeled values from an APP5 text block, ReadCommentSegment normalizes
 * a COM segment's text, and UseCommentAsCaption lets that text fill the caption only while it is
 * still empty. MergeLegacyInfo then copies each legacy value into the EXIF data only where it has
 * none of its own.
 */
#include "metadata/legacy_info.h"

#include <cstdio>
#include <optional>

#include "metadata/exif_data.h"
#include "metadata/local_time.h"
#include "platform/text_encoding.h"

namespace metadata {

namespace {

constexpr std::string_view kInfoHeader = "Nabrel Vantelo Info\n\t";
constexpr std::string_view kFieldEnd = "\n\t";

// The value after "\n\t<label>: ", up to the next "\n\t"; a value with no
// such end is not taken.
std::optional<std::string_view> FindValue(std::string_view text, std::string_view label) {
    // The key starts with the field separator, and kInfoHeader ends with one, so the field right
    // after the header is found too: "...Info\n\tCaption: Lake\n\tKeywords: ..." gives "Lake" for
    // "Caption".
    std::string key = std::string(kFieldEnd) + std::string(label) + ": ";
    std::size_t start = text.find(key);
    if (start == std::string_view::npos) return std::nullopt;
    start += key.size();
    std::size_t end = text.find(kFieldEnd, start);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(start, end - start);
}

// "Y-M-D h:m:s", missing trailing numbers counting as 0; 0 (none) when out
// of range or not representable, so that no made-up date is written back.
std::time_t ReadLegacyDate(std::string_view value) {
    std::string text(value);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Fields sscanf could not read keep their 0, so "2004-07-15" gives midnight, while "2004-07"
    // leaves the day at 0 and fails the check below.
    std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    if (year < 1900 || year > 2999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 60 || second < 0 || second > 60)
        return 0;
    std::time_t time = MakeLocalTime(year, month, day, hour, minute, second);
    // MakeLocalTime gives -1 for a time outside the 32-bit range; that too becomes 0.
    return time == -1 ? 0 : time;
}

}  // namespace

void ReadLegacyInfoBlock(std::string_view payload, LegacyInfo& info) {
    // Only the text before the first NUL counts, so any padding after it is ignored.
    std::string_view text = payload.substr(0, payload.find('\0'));
    if (!text.starts_with(kInfoHeader)) return;
    // Blocks were written on Windows: their texts may be Windows-1252.
    if (auto value = FindValue(text, "Keywords")) info.keywords = platform::LegacyTextToUtf8(*value);
    if (auto value = FindValue(text, "Caption")) info.caption = platform::LegacyTextToUtf8(*value);
    if (auto value = FindValue(text, "Create date/time")) info.created = ReadLegacyDate(*value);
    if (auto value = FindValue(text, "Modify date/time")) info.modified = ReadLegacyDate(*value);
    if (auto value = FindValue(text, "Needs work")) info.needsWork = *value == "true";
    if (auto value = FindValue(text, "Original file name"))
        info.originalFileName = platform::LegacyTextToUtf8(*value);
}

std::string ReadCommentSegment(std::string_view payload) {
    std::string text;
    text.reserve(payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // A CR LF pair keeps only its LF and a lone CR becomes LF: "a\r\nb\rc" gives "a\nb\nc".
        if (payload[i] == '\n' && i > 0 && payload[i - 1] == '\r') continue;
        text += payload[i] == '\r' ? '\n' : payload[i];
    }
    return platform::LegacyTextToUtf8(text);
}

void UseCommentAsCaption(const std::string& comment, LegacyInfo& info) {
    if (info.caption.empty() && !comment.empty() && !comment.starts_with("File written by Adobe"))
        info.caption = comment;
}

void MergeLegacyInfo(const LegacyInfo& info, ExifData& exif) {
    // Each setter runs only when the legacy value is present and the EXIF data lacks its own, so a
    // value already there is kept and needsRewrite is set only when something was added.
    auto merge = [&](bool wanted, auto set) {
        if (!wanted) return;
        set();
        exif.needsRewrite = true;
    };
    merge(!info.caption.empty() && !exif.OwnCaption(), [&] { exif.SetCaption(info.caption); });
    merge(!info.keywords.empty() && !exif.OwnKeywords(), [&] { exif.SetKeywords(info.keywords); });
    merge(info.created != 0 && info.created != -1 && !exif.GetDateTaken(), [&] { exif.SetDateTaken(info.created); });
    merge(info.needsWork && !exif.GetNeedsWork(), [&] { exif.SetNeedsWork(true); });
    merge(!info.originalFileName.empty() && !exif.GetOriginalFileName(),
          [&] { exif.SetOriginalFileName(info.originalFileName); });
}

}  // namespace metadata
