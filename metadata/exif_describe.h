#pragma once
// The camera data of a block in plain language: one row per known tag, with
// the coded values (orientation, metering mode and so on) given their names.
#include <string>
#include <vector>

#include "metadata/exif_data.h"

namespace metadata {

struct ExifRow {
    std::string description;
    std::string value;

    bool operator==(const ExifRow&) const = default;
};

// Appends a row for every entry, in list order, whose tag is a known one and
// whose value has a text. The program's own fields (keywords, caption, grade,
// needs work, first file name) are left out unless `includeOwnFields`.
void DescribeExif(const ExifData& exif, std::vector<ExifRow>& rows, bool includeOwnFields);

// What the information window lists: the camera data without the program's
// own fields, then the block's byte order.
std::vector<ExifRow> ExifInfoRows(const ExifData& exif);

}  // namespace metadata
