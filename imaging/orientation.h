#pragma once
// How a photo's stored pixels become the picture as the camera was held: the
// EXIF Orientation values 1 to 8 and the quarter turns the user adds on top,
// as one of the eight turns and mirror images of a rectangle.
#include <string_view>

struct Turn {
    bool mirrored = false;  // left and right swapped first,
    int quarters = 0;       // then turned clockwise this many quarter turns (0 to 3)

    bool IsNone() const { return !mirrored && quarters == 0; }
    bool SwapsSides() const { return quarters % 2 == 1; }
    bool operator==(const Turn&) const = default;
};

// The turn that shows a photo of that Orientation upright; values outside
// 1 to 8 are taken as 1, as stored.
Turn UprightTurn(int orientation);

// The Orientation value that shows a photo turned by `turn`: the inverse of UprightTurn.
int OrientationOf(Turn turn);

// `turn` followed by a clockwise turn of `degrees` (a multiple of 90).
Turn ThenTurnedBy(Turn turn, int degrees);

// The TurboJPEG transform (TJXOP_*) that applies `turn` to a file.
int TurboTransform(Turn turn);

// The Orientation value in the IFD0 of an APP1 payload ("Exif\0\0" and a TIFF
// structure); 1 when there is none or it is not a value from 1 to 8.
int ExifOrientation(std::string_view app1Payload);
