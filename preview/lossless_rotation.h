#pragma once
// Turning a photo file by quarter turns without recompressing it: the DCT
// coefficients are rearranged and every marker segment is kept as it was.
#include <string>

#include "preview/orientation.h"

// Turns the file at `path` clockwise by `angle` (0, 90, 180 or 270) in place,
// through an exclusively created temporary file beside it that replaces the
// photo only when complete. 0 succeeds at once. False, with the photo as it
// was and no temporary file left, when the file cannot be read, is not a
// JPEG the transform accepts, is read-only, or cannot be replaced.
bool RotateJpegFile(const std::string& path, int angle);

// Reads the photo at `path` and turns it in memory: the whole turned file in
// `out`, the photo itself untouched.
bool ReadRotatedJpeg(const std::string& path, int angle, std::string& out);

// The same on bytes in memory: the whole rotated file in `out`.
bool RotateJpegData(const std::string& jpeg, int angle, std::string& out);

// Any of the eight turns and mirror images, as an EXIF Orientation and the
// user's turns combine to: the whole transformed file in `out`.
bool TransformJpegData(const std::string& jpeg, Turn turn, std::string& out);
bool ReadTransformedJpeg(const std::string& path, Turn turn, std::string& out);
