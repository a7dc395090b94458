#include "imaging/orientation.h"

#include <cstdint>
#include <string>

#include <turbojpeg.h>

#include "metadata/exif_data.h"
#include "metadata/jpeg_error.h"

namespace {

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
    return block.GetOrientation();
}
