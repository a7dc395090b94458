#pragma once
// Decoding a photo file for display with libjpeg: straight into top-row-first
// blue-green-red rows padded to 4 bytes, at full size or at one eighth.
#include <string>

#include "preview/preview_image.h"

struct DecodedPhoto {
    PreviewImage image;   // 3 channels, full size or one eighth (sizes rounded up)
    int jpegWidth = 0;    // the photo's own size, as its frame header gives it
    int jpegHeight = 0;
};

// Grey photos come out as three equal channels and CMYK or YCCK photos are
// converted, so every decoded image has 3 channels. False for a file that
// cannot be read, is not a JPEG, is cut short or cannot be held in memory;
// `out` is then left as it was, so no half-decoded image is ever shown.
bool DecodeJpegFile(const std::string& path, bool fullSize, DecodedPhoto& out);
