/*
 * Translates between EXIF Orientation values 1 to 8, Turn values (a mirror flag plus clockwise
 * quarter turns) and libjpeg-turbo transform codes through one table. It also reads and writes the
 * Orientation tag of IFD0 in a parsed EXIF block. A lookup that matches no row falls back to
 * orientation 1, the default Turn or TJXOP_NONE.
 */
#include "preview/orientation.h"

#include <cstdint>
#include <string>

#include <turbojpeg.h>

#include "metadata/exif_data.h"
#include "metadata/jpeg_error.h"

namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;

struct OrientationRow {
    int orientation;
    Turn turn;
    int turbo;
};

// Mirroring then turning by three quarters is a transpose (across the
// top-left to bottom-right diagonal); then turning by one quarter, a transverse.
constexpr OrientationRow kRows[] = {
    {1, {false, 0}, TJXOP_NONE},      {2, {true, 0}, TJXOP_HFLIP},
    {3, {false, 2}, TJXOP_ROT180},    {4, {true, 2}, TJXOP_VFLIP},
    {5, {true, 3}, TJXOP_TRANSPOSE},  {6, {false, 1}, TJXOP_ROT90},
    {7, {true, 1}, TJXOP_TRANSVERSE}, {8, {false, 3}, TJXOP_ROT270},
};

}  // namespace

Turn UprightTurn(int orientation) {
    for (const OrientationRow& row : kRows)
        if (row.orientation == orientation) return row.turn;
    return {};
}

int OrientationOf(Turn turn) {
    for (const OrientationRow& row : kRows)
        if (row.turn == turn) return row.orientation;
    return 1;
}

Turn ThenTurnedBy(Turn turn, int degrees) {
    // Negative and oversized angles wrap into 0 to 3: -90 gives -1 % 4 = -1, then 3; 450 gives 5 %
    // 4 = 1. The mirror flag is kept, so {true, 1} turned by 90 becomes {true, 2}, which is
    // orientation 4.
    int quarters = ((degrees / 90) % 4 + 4) % 4;
    return {turn.mirrored, (turn.quarters + quarters) % 4};
}

int TurboTransform(Turn turn) {
    for (const OrientationRow& row : kRows)
        if (row.turn == turn) return row.turbo;
    return TJXOP_NONE;
}

int ExifOrientation(std::string_view app1Payload) {
    metadata::ExifData block;
    try {
        block.Parse(app1Payload);
    } catch (const metadata::JpegError&) {
        // Entries read before the bad pointer stay; IFD0 comes first.
    }
    return GetOrientation(block);
}

int GetOrientation(const metadata::ExifData& block) {
    const metadata::ExifEntry* entry = block.Find(metadata::kIfd0, kTagOrientation);
    // A missing tag, a type other than SHORT or a value shorter than two bytes reads as 1, the
    // upright orientation.
    if (!entry || entry->format != metadata::kShort || entry->count < 1 || entry->value.size() < 2) return 1;
    auto byte = [&](int i) { return static_cast<unsigned char>(entry->value[static_cast<std::size_t>(i)]); };
    // The first SHORT is assembled in the block's byte order: big-endian bytes 00 06 give 6, and
    // so do little-endian bytes 06 00. Values outside 1 to 8 fall back to 1.
    int value = block.IsBigEndian() ? (byte(0) << 8 | byte(1)) : (byte(1) << 8 | byte(0));
    return value >= 1 && value <= 8 ? value : 1;
}

void SetOrientation(metadata::ExifData& block, int orientation) {
    char high = static_cast<char>(orientation >> 8), low = static_cast<char>(orientation & 0xFF);
    std::string value = block.IsBigEndian() ? std::string{high, low} : std::string{low, high};
    // The tag is written as one SHORT in the block's own byte order, so orientation 6 in a
    // little-endian block becomes bytes 06 00.
    block.Set({metadata::kIfd0, kTagOrientation, metadata::kShort, 1, value});
}
