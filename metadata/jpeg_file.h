#pragma once
// A photo file's EXIF block: read from its header segments, and written back
// in place of its old one. Both return false for any failure; they never throw.
#include <string>
#include <string_view>

#include "metadata/exif_data.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"

namespace metadata {

// Reads the file's header segments, every one before its first scan: every
// EXIF APP1 block is parsed into `out`, the older APP5 and COM forms of the
// fields are merged, and the keywords and caption of the first XMP packet and
// of the IPTC record in the first Photoshop APP13 segment go to `out.xmp` and
// `out.iptc` (left empty without `withSharedFields`, which saves decoding
// them). The walk goes on to the first SOS or EOI.
// False when the file cannot be opened or its structure is broken; true also
// when there is no block or it was rejected.
// `status`, when given, receives the status of the file as it was opened.
bool ReadPhotoExif(const std::string& path, ExifData& out, platform::FileStatus* status = nullptr,
                   bool withSharedFields = true);

// The same walk for the keywords and caption of the XMP packet and the IPTC
// record alone (`out.xmp` and `out.iptc`): no EXIF block is parsed, for a
// caller that has the photo's block from its backup. `out` has no entries.
bool ReadPhotoSharedFields(const std::string& path, ExifData& out);

// Copies the photo with its first EXIF segment replaced by exif.BuildBlock()
// (which normalises `exif`; any later EXIF segment is dropped) and its
// keywords and caption copied into the XMP packet and the IPTC record (each
// made when missing and there is text to hold), and puts the copy in the
// photo's place in one step, once the reader finds in it what was written.
// Keywords and caption another copy holds are kept: every copy ends up with
// the same ones. The scans are copied unchanged, as are the other segments
// (the frame header and the tables included); a new EXIF segment goes before
// the frame header; stray bytes between segments are dropped. False, with the photo
// untouched, when the file is broken (a 0xFF 0x00 pair in its header
// included), is read-only, a segment would be too large, or the copy does
// not read back. `replace`: the times and mode the rewritten photo takes
// before it replaces the old one, and where the sync of its folder goes.
bool WritePhotoExif(const std::string& path, ExifData& exif, const platform::ReplaceOptions& replace = {});
// The same with the photo's new content already in memory (a photo just
// turned): `jpeg` with its EXIF segment replaced goes to `path` in one step.
bool WritePhotoExif(const std::string& path, std::string_view jpeg, ExifData& exif,
                    const platform::ReplaceOptions& replace = {});

}  // namespace metadata
