#pragma once
// Tags of the fields this program keeps in a photo's EXIF block, and of
// the Orientation a turn sets.
#include <cstdint>

namespace metadata {

inline constexpr std::uint16_t kTagXpComment = 0x9C9C;       // IFD0, caption
inline constexpr std::uint16_t kTagXpKeywords = 0x9C9E;      // IFD0, keywords
inline constexpr std::uint16_t kTagUserComment = 0x9286;     // EXIF, caption
inline constexpr std::uint16_t kTagDateTimeOriginal = 0x9003;  // EXIF, date taken
inline constexpr std::uint16_t kTagOriginalFileName = 0xC573;  // EXIF, first file name
inline constexpr std::uint16_t kTagOldKeywords = 0xC574;     // EXIF, where keywords used to live
inline constexpr std::uint16_t kTagNeedsWork = 0xC575;       // EXIF, "true" or "false"
inline constexpr std::uint16_t kTagGrade = 0xC5C8;           // EXIF, free text
inline constexpr std::uint16_t kTagOrientation = 0x0112;     // IFD0, how viewers turn the photo

}  // namespace metadata
