#pragma once
// Display texts of EXIF values.
#include <cstdint>
#include <string>

#include "metadata/exif_data.h"

namespace metadata {

// The entry's first value as text; empty when it cannot be read.
std::string FormatValue(const ExifEntry& entry, bool bigEndian);

// A fraction as a decimal, with the reduced fraction beside it when the
// decimal is long or below one: 1/250 gives "0.004  (1/250)".
std::string FormatRational(std::int32_t numerator, std::int32_t denominator);

}  // namespace metadata
