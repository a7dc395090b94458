#pragma once
// A photo file's EXIF block: read from its header segments, and written back
// in place of its old one. Both return false for any failure; they never throw.
#include <string>
#include <string_view>

#include "metadata/exif_data.h"
#include "platform/file_status.h"

namespace metadata {

// Reads the file up to its first SOS or EOI: every EXIF APP1 block is parsed
// into `out`, and the older APP5 and COM forms of the fields are merged.
// False when the file cannot be opened or its structure is broken; true also
// when there is no block or it was rejected.
// `status`, when given, receives the status of the file as it was opened.
bool ReadPhotoExif(const std::string& path, ExifData& out, platform::FileStatus* status = nullptr,
                   bool withSharedFields = true);

// Copies the photo with its EXIF segment replaced by exif.BuildBlock() (which
// normalises `exif`) and puts the copy in the photo's place in one step.
// Everything from the frame header on is copied unchanged, as are the other
// segments, XMP included. False, with the photo untouched, when the file is
// broken, read-only, or the block is too large for a segment.
bool WritePhotoExif(const std::string& path, ExifData& exif);
// The same with the photo's new content already in memory (a photo just
// turned): `jpeg` with its EXIF segment replaced goes to `path` in one step.
bool WritePhotoExif(const std::string& path, std::string_view jpeg, ExifData& exif);

}  // namespace metadata
