#pragma once
// Drawing a part of the display image stretched onto a destination
// rectangle: nearest pixel (fast), or averaging the source pixels that fall
// on each destination pixel (smooth) when shrinking.
#include <cstdint>

#include "imaging/preview_image.h"
#include "preview/preview_view.h"

// 32-bit pixels, blue, green, red and an opaque fourth byte, covering `area`
// of the same coordinates as the destination rectangle.
struct StretchTarget {
    std::uint32_t* pixels = nullptr;
    int stride = 0;  // in pixels
    ViewRect area;
};

// Writes the pixels of target.area that lie inside `dest`; the rest of the
// target is left alone. `source` is in image pixels.
void StretchImage(const PreviewImage& image, const ViewRect& source, const ViewRect& dest,
                  const StretchTarget& target, bool smooth);
