#pragma once
// The reader's view of a photo's header as the writer checks it: a file just
// written must give the reader the very segments the writer built.
#include <optional>
#include <string>

#include "metadata/exif_data.h"

namespace metadata {

// The XMP packet and the Photoshop segment the reader takes from a header
// (the first of each), as raw payloads; absent when it finds none.
struct SharedSegments {
    std::optional<std::string> xmp;
    std::optional<std::string> photoshop;
};

// ReadPhotoExif, with the XMP packet and IPTC record handed over as they
// stand instead of decoded.
bool ReadPhotoHeader(const std::string& path, ExifData& out, SharedSegments& shared);

}  // namespace metadata
