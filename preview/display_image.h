#pragma once
// The display image: the decoded photo shown upright as its EXIF Orientation
// says, with the right and bottom remainders of fewer than 8 pixels of that
// upright picture left out, and turned by the user's pending rotation.
#include <string>

#include "imaging/orientation.h"
#include "imaging/preview_image.h"

// The upright size of a decoded or stored width x height under `upright`.
inline void UprightSize(Turn upright, int width, int height, int& uprightWidth, int& uprightHeight) {
    uprightWidth = upright.SwapsSides() ? height : width;
    uprightHeight = upright.SwapsSides() ? width : height;
}

// angle: 0, 90, 180 or 270 degrees clockwise, from upright. When nothing
// turns the display image shares the decoded rows (the decoded image must
// then outlive it); otherwise it gets a block of its own, its old one reused
// when large enough. False, with `display` empty and `error` "Not yet!", for
// a decoded image that has not 3 channels.
bool BuildDisplayImage(const PreviewImage& decoded, Turn upright, int angle, PreviewImage& display,
                       std::string& error);
inline bool BuildDisplayImage(const PreviewImage& decoded, int angle, PreviewImage& display, std::string& error) {
    return BuildDisplayImage(decoded, Turn{}, angle, display, error);
}
