#pragma once
// The display image: the decoded photo turned by the pending rotation, with
// the right and bottom remainders of fewer than 8 pixels left out.
#include <string>

#include "preview/preview_image.h"

// angle: 0, 90, 180 or 270 degrees clockwise. At 0 the display image shares
// the decoded rows (the decoded image must then outlive it); turned images get
// a block of their own. False, with `display` empty and `error` "Not yet!",
// for a decoded image that has not 3 channels.
bool BuildDisplayImage(const PreviewImage& decoded, int angle, PreviewImage& display, std::string& error);
