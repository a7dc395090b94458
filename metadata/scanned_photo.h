#pragma once
// A photo as a scan, a re-sort or the repair queue sees it: where it lies and
// the EXIF block read from it or from its backup.
#include <string>

#include "metadata/exif_data.h"

namespace metadata {

struct ScannedPhoto {
    std::string path;
    std::string name;
    ExifData exif;  // empty when the photo has none
};

}  // namespace metadata
