#pragma once
// Turning a photo file by quarter turns without recompressing it: the DCT
// coefficients are rearranged and every marker segment is kept as it was.
#include <string>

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
