#pragma once
// The tags the EXIF standard requires of a JPEG photo's directories. A save
// that creates a directory gives it these, so that readers that check a
// photo find it as complete as before; directories a camera wrote are left
// as they are.
#include <cstdint>

#include "metadata/exif_data.h"

namespace metadata {

// `newBlock`: the photo had no EXIF block at all, so IFD0 is new too.
// `width` and `height`: the frame's size in pixels, 0 when unknown.
void AddRequiredTags(ExifData& exif, bool newBlock, std::uint32_t width, std::uint32_t height);

}  // namespace metadata
