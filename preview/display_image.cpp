#include "preview/display_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Offsets into the decoded block, one per display column and one per display
// row, so that the copy itself needs no multiplication.
struct OffsetTables {
    std::vector<std::size_t> column;
    std::vector<std::size_t> row;
};

OffsetTables MakeOffsetTables(int angle, int w, int h, std::size_t stride, int channels,
                              int displayWidth, int displayHeight) {
    OffsetTables t;
    t.column.resize(static_cast<std::size_t>(displayWidth));
    t.row.resize(static_cast<std::size_t>(displayHeight));
    std::size_t c = static_cast<std::size_t>(channels);
    for (int k = 0; k < displayWidth; ++k) {
        std::size_t uk = static_cast<std::size_t>(k);
        switch (angle) {
            case 90: t.column[uk] = static_cast<std::size_t>(h - 1 - k) * stride; break;
            case 180: t.column[uk] = static_cast<std::size_t>(w - 1 - k) * c; break;
            case 270: t.column[uk] = uk * stride; break;
            default: t.column[uk] = uk * c; break;
        }
    }
    for (int j = 0; j < displayHeight; ++j) {
        std::size_t uj = static_cast<std::size_t>(j);
        switch (angle) {
            case 90: t.row[uj] = uj * c; break;
            case 180: t.row[uj] = static_cast<std::size_t>(h - 1 - j) * stride; break;
            case 270: t.row[uj] = static_cast<std::size_t>(w - 1 - j) * c; break;
            default: t.row[uj] = uj * stride; break;
        }
    }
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

bool BuildDisplayImage(const PreviewImage& decoded, int angle, PreviewImage& display, std::string& error) {
    display.Release();
    int w = decoded.Width() / 8 * 8;
    int h = decoded.Height() / 8 * 8;
    if (decoded.Channels() != 3) {
        error = "Not yet!";
        return false;
    }
    if (angle == 0) {
        // An unturned view needs no copy: a 24-megapixel copy would cost more
        // than all the rest of showing the photo after its decode.
        display.ShowPartOf(decoded, w, h);
        return true;
    }
    bool quarter = angle == 90 || angle == 270;
    int displayWidth = quarter ? h : w;
    int displayHeight = quarter ? w : h;
    if (!display.Allocate(displayWidth, displayHeight, 3)) {
        error = "Out of memory";
        return false;
    }
    OffsetTables tables = MakeOffsetTables(angle, w, h, decoded.Stride(), 3, displayWidth, displayHeight);
    CopyThroughTables(decoded.Pixels(), tables, display);
    return true;
}
