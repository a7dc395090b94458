#pragma once
// Decoding a photo file for display with libjpeg: straight into top-row-first
// blue-green-red rows padded to 4 bytes, at full size or at one eighth.
#include <string>

#include "imaging/orientation.h"
#include "imaging/preview_image.h"

struct DecodedPhoto {
    PreviewImage image;   // 3 channels as stored, full size or one eighth (sizes rounded up)
    int jpegWidth = 0;    // the photo's own size, as its frame header gives it
    int jpegHeight = 0;
    int orientation = 1;  // its EXIF Orientation, 1 to 8
    // The image data ended early or was corrupt: what could be decoded is
    // there, the rest grey.
    bool damaged = false;

    Turn Upright() const { return UprightTurn(orientation); }
};

// Grey photos come out as three equal channels and CMYK or YCCK photos are
// converted, so every decoded image has 3 channels. False for a file that
// cannot be read, is not a JPEG, has no image data to show or cannot be held
// in memory; `out` is then left as it was, so no broken image replaces a good
// one. `reuse`, when given, is a block no longer shown that the decode writes
// into when it is large enough; whatever block is left over goes back there.
bool DecodeJpegFile(const std::string& path, bool fullSize, DecodedPhoto& out, PreviewImage* reuse = nullptr);
bool DecodeJpegData(const std::string& data, bool fullSize, DecodedPhoto& out, PreviewImage* reuse = nullptr);
