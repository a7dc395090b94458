#pragma once
// Turning a photo file by quarter turns without recompressing it: the DCT
// coefficients are rearranged and every marker segment is kept as it was.
//
// Only perfect turns are made: those that keep every block of the picture
// where the turn puts it. A photo whose size is no whole number of blocks
// (MCUs) has a partial row or column at its right or bottom edge, and a turn
// that would have to bring that edge to the top or left cannot move it
// without recompressing; such a turn fails, leaving the caller to turn the
// photo through its Orientation instead.
#include <string>
#include <string_view>

#include "imaging/orientation.h"
#include "platform/atomic_file.h"

// Turns the file at `path` clockwise by `angle` (0, 90, 180 or 270) in place,
// through an exclusively created temporary file beside it that replaces the
// photo only when complete. 0 succeeds at once. False, with the photo as it
// was and no temporary file left, when the file cannot be read, is not a
// JPEG the transform accepts, cannot be turned perfectly, is read-only, or
// cannot be replaced.
bool RotateJpegFile(const std::string& path, int angle);

// Reads the photo at `path` and turns it in memory: the whole turned file in
// `out`, the photo itself untouched.
bool ReadRotatedJpeg(const std::string& path, int angle, std::string& out);

// The same on bytes in memory: the whole rotated file in `out`.
bool RotateJpegData(const std::string& jpeg, int angle, std::string& out);

// Any of the eight turns and mirror images, as an EXIF Orientation and the
// user's turns combine to: the whole transformed file in `out`. A turn that
// is not perfect fails without a diagnostic line: it is no fault of the file.
bool TransformJpegData(const std::string& jpeg, Turn turn, std::string& out);
bool ReadTransformedJpeg(const std::string& path, Turn turn, std::string& out);

// Whether `turn` keeps every block of the photo whole, going by its frame
// header; true also when the header cannot tell (the transform then decides).
bool IsPerfectTurn(std::string_view jpeg, Turn turn);

// The photo's bytes, as the functions above read them ("Can't open" on failure).
bool ReadJpegFile(const std::string& path, std::string& out);

// Puts `jpeg` in the photo's place in one step, through a temporary file
// beside it that first takes the times and mode `replace` asks for.
bool ReplaceJpegFile(const std::string& path, const std::string& jpeg, const platform::ReplaceOptions& replace = {});
