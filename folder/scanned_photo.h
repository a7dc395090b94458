#pragma once
// A photo as a scan, a re-sort or the repair queue sees it.
#include <string>

#include "metadata/exif_data.h"

namespace folder {

struct ScannedPhoto {
    std::string path;
    std::string name;
    metadata::ExifData exif;  // empty when the photo has none
};

}  // namespace folder
