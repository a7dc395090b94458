#include "preview/display_image.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

struct Point {
    long long x = 0, y = 0;
};

// The pixel of a width x height image that `turn` carries to `p`. The turn
// mirrors first, then turns clockwise quarter by quarter; this undoes the
// quarters last to first, then the mirror.
Point BeforeTurn(Point p, Turn turn, int width, int height) {
    for (int q = turn.quarters; q >= 1; --q) {
        // Before the q-th quarter turn the image was as high as the original
        // when an even number of turns had been made, else as wide.
        long long heightBefore = (q - 1) % 2 == 0 ? height : width;
        p = {p.y, heightBefore - 1 - p.x};
    }
    if (turn.mirrored) p.x = width - 1 - p.x;
    return p;
}

// Which decoded pixel lands on each display pixel: upright first, the
// remainders cut from the upright picture, then the user's turn.
struct DisplayMapping {
    Turn upright;
    int decodedWidth, decodedHeight;
    Turn user;
    int croppedWidth, croppedHeight;

    Point Source(long long x, long long y) const {
        Point upright = BeforeTurn({x, y}, user, croppedWidth, croppedHeight);
        return BeforeTurn(upright, this->upright, decodedWidth, decodedHeight);
    }
};

// Offsets into the decoded block, one per display column and one per display
// row, so that the copy itself needs no multiplication. Every turn is linear
// in the display position, so the two tables add up to the pixel's offset.
struct OffsetTables {
    std::vector<std::ptrdiff_t> column;
    std::vector<std::ptrdiff_t> row;
};

OffsetTables MakeOffsetTables(const DisplayMapping& m, std::size_t stride, int displayWidth, int displayHeight) {
    auto offset = [&](Point p) {
        return static_cast<std::ptrdiff_t>(p.x * 3 + p.y * static_cast<long long>(stride));
    };
    Point origin = m.Source(0, 0);
    std::ptrdiff_t base = offset(origin);
    std::ptrdiff_t stepX = offset(m.Source(1, 0)) - base;
    std::ptrdiff_t stepY = offset(m.Source(0, 1)) - base;
    OffsetTables t;
    t.column.resize(static_cast<std::size_t>(displayWidth));
    t.row.resize(static_cast<std::size_t>(displayHeight));
    for (int k = 0; k < displayWidth; ++k) t.column[static_cast<std::size_t>(k)] = base + k * stepX;
    for (int j = 0; j < displayHeight; ++j) t.row[static_cast<std::size_t>(j)] = j * stepY;
    return t;
}

// A quarter turn reads the decoded image down its columns; working in bands
// of display rows keeps each decoded cache line in use for the whole band.
constexpr int kBand = 16;

void CopyThroughTables(const std::uint8_t* src, const OffsetTables& t, PreviewImage& display) {
    int width = display.Width();
    int height = display.Height();
    for (int top = 0; top < height; top += kBand) {
        int bottom = std::min(height, top + kBand);
        for (int k = 0; k < width; ++k) {
            const std::uint8_t* column = src + t.column[static_cast<std::size_t>(k)];
            for (int j = top; j < bottom; ++j) {
                std::memcpy(display.Row(j) + 3 * k, column + t.row[static_cast<std::size_t>(j)], 3);
            }
        }
    }
}

}  // namespace

bool BuildDisplayImage(const PreviewImage& decoded, Turn upright, int angle, PreviewImage& display,
                       std::string& error) {
    if (decoded.Channels() != 3) {
        display.Release();
        error = "Not yet!";
        return false;
    }
    DisplayMapping m{upright, decoded.Width(), decoded.Height(), ThenTurnedBy({}, angle), 0, 0};
    int uprightWidth, uprightHeight;
    UprightSize(upright, decoded.Width(), decoded.Height(), uprightWidth, uprightHeight);
    m.croppedWidth = uprightWidth / 8 * 8;
    m.croppedHeight = uprightHeight / 8 * 8;
    if (upright.IsNone() && m.user.IsNone()) {
        // An unturned view needs no copy: a 24-megapixel copy would cost more
        // than all the rest of showing the photo after its decode.
        display.ShowPartOf(decoded, m.croppedWidth, m.croppedHeight);
        return true;
    }
    int displayWidth, displayHeight;
    UprightSize(m.user, m.croppedWidth, m.croppedHeight, displayWidth, displayHeight);
    if (!display.Allocate(displayWidth, displayHeight, 3)) {
        error = "Out of memory";
        return false;
    }
    if (displayWidth == 0 || displayHeight == 0) return true;
    OffsetTables tables = MakeOffsetTables(m, decoded.Stride(), displayWidth, displayHeight);
    CopyThroughTables(decoded.Pixels(), tables, display);
    return true;
}
