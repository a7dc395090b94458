#pragma once
// Older homes of the photo's fields: a text block in an APP5 segment and a
// JPEG comment used as the caption. They are read while a photo's segments
// are walked and merged into its EXIF data afterwards.
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace metadata {

class ExifData;

struct LegacyInfo {
    std::string keywords;
    std::string caption;
    std::time_t created = 0;   // 0 = none
    std::time_t modified = 0;  // read, never used
    bool needsWork = false;
    std::string originalFileName;
};

// Larger APP5 payloads make the whole photo read fail.
inline constexpr std::size_t kMaxLegacyInfoPayload = 16384;

// Fills info from an APP5 payload that holds the information block.
void ReadLegacyInfoBlock(std::string_view payload, LegacyInfo& info);
// The text of a COM payload, its line ends turned into LF.
std::string ReadCommentSegment(std::string_view payload);
// A comment stands for the caption when nothing earlier did and it is not an
// image editor's note.
void UseCommentAsCaption(const std::string& comment, LegacyInfo& info);
// Fills the fields the block lacks from the legacy values; each one merged
// sets exif.needsRewrite.
void MergeLegacyInfo(const LegacyInfo& info, ExifData& exif);

}  // namespace metadata
