/*
 * Draws part of a three-byte-per-pixel image, stretched, into a 32-bit pixel buffer. StretchImage
 * checks its input, clips the destination rectangle to the buffer's area and passes the clip to
 * one of two painters. Each painter maps destination columns and rows back to source spans with
 * SpanOf, working the column spans out once for all rows. The nearest painter reads the middle
 * pixel of each span, and the averaging one reads every pixel of the span block.
 */
#include "preview/stretch.h"

#include <algorithm>
#include <vector>

namespace {

// The source pixels [first, end) that land on destination index i along one axis.
struct Span {
    int first = 0;
    int end = 0;
};

// Maps index i of destSize onto sourceSize by truncating division, widened to 64 bits so that i
// times sourceSize can't overflow. Consecutive i give touching spans: 10 source pixels on 4 give
// 0-2, 2-5, 5-7 and 7-10. The clamps keep each span inside [0, limit) and at least one pixel wide,
// which the averaging divides by. For example, 2 source pixels on 5 give 0-1, 0-1, 0-1, 1-2 and
// 1-2, after the clamps raise the ends for i = 0, 1 and 3.
Span SpanOf(int i, int sourceStart, int sourceSize, int destSize, int limit) {
    long long first = sourceStart + static_cast<long long>(i) * sourceSize / destSize;
    long long end = sourceStart + static_cast<long long>(i + 1) * sourceSize / destSize;
    first = std::clamp<long long>(first, 0, limit - 1);
    end = std::clamp<long long>(end, first + 1, limit);
    return {static_cast<int>(first), static_cast<int>(end)};
}

// Blue goes in the low byte and an opaque 0xFF in the high one; each argument must be below 256 or
// it spills into the next channel.
std::uint32_t Pack(unsigned b, unsigned g, unsigned r) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// The part of the destination rectangle that lies inside target.area, half-open: right and bottom
// are one past the last pixel written.
struct Clip {
    int left, top, right, bottom;
};

// Nearest pixel: the one in the middle of each destination pixel's span.
void StretchNearest(const PreviewImage& image, const ViewRect& source, const ViewRect& dest,
                    const StretchTarget& target, const Clip& c) {
    std::vector<std::size_t> columns;
    columns.reserve(static_cast<std::size_t>(c.right - c.left));
    for (int x = c.left; x < c.right; ++x) {
        Span s = SpanOf(x - dest.x, source.x, source.w, dest.w, image.Width());
        // Byte offset of the middle pixel of the span; span 2-5 picks pixel 3, at offset 9.
        columns.push_back(static_cast<std::size_t>(s.first + (s.end - s.first) / 2) * 3);
    }
    for (int y = c.top; y < c.bottom; ++y) {
        Span s = SpanOf(y - dest.y, source.y, source.h, dest.h, image.Height());
        const std::uint8_t* row = image.Row(s.first + (s.end - s.first) / 2);
        // target.pixels starts at the top-left corner of target.area, so destination coordinates
        // are made relative to it; stride counts pixels, not bytes.
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(y - target.area.y) * target.stride +
                             (c.left - target.area.x);
        for (std::size_t offset : columns) {
            const std::uint8_t* p = row + offset;
            *out++ = Pack(p[0], p[1], p[2]);
        }
    }
}

// Averaging: every source pixel counts once, read row by row in memory order.
void StretchAveraging(const PreviewImage& image, const ViewRect& source, const ViewRect& dest,
                      const StretchTarget& target, const Clip& c) {
    std::size_t width = static_cast<std::size_t>(c.right - c.left);
    std::vector<Span> columns(width);
    for (int x = c.left; x < c.right; ++x)
        columns[static_cast<std::size_t>(x - c.left)] = SpanOf(x - dest.x, source.x, source.w, dest.w, image.Width());
    // Three running totals per destination column, reset for each destination row and then filled
    // from every source row of its span.
    std::vector<std::uint64_t> sums(width * 3);
    for (int y = c.top; y < c.bottom; ++y) {
        Span rows = SpanOf(y - dest.y, source.y, source.h, dest.h, image.Height());
        std::fill(sums.begin(), sums.end(), 0);
        for (int r = rows.first; r < rows.end; ++r) {
            const std::uint8_t* row = image.Row(r);
            std::uint64_t* sum = sums.data();
            for (const Span& span : columns) {
                unsigned b = 0, g = 0, red = 0;  // one row of one span: at most a few thousand pixels
                for (const std::uint8_t* p = row + 3 * span.first; p < row + 3 * span.end; p += 3) {
                    b += p[0];
                    g += p[1];
                    red += p[2];
                }
                sum[0] += b;
                sum[1] += g;
                sum[2] += red;
                sum += 3;
            }
        }
        std::uint32_t* out = target.pixels + static_cast<std::size_t>(y - target.area.y) * target.stride +
                             (c.left - target.area.x);
        const std::uint64_t* sum = sums.data();
        for (const Span& span : columns) {
            // This is never zero, since SpanOf makes each span at least one pixel. Adding n / 2
            // rounds to nearest: a total of 5 over 2 pixels gives 3.
            std::uint64_t n = static_cast<std::uint64_t>(span.end - span.first) * (rows.end - rows.first);
            *out++ = Pack(static_cast<unsigned>((sum[0] + n / 2) / n), static_cast<unsigned>((sum[1] + n / 2) / n),
                          static_cast<unsigned>((sum[2] + n / 2) / n));
            sum += 3;
        }
    }
}

}  // namespace

void StretchImage(const PreviewImage& image, const ViewRect& source, const ViewRect& dest,
                  const StretchTarget& target, bool smooth) {
    // Draws nothing unless the image holds three bytes per pixel, which is what both painters
    // read.
    if (image.IsEmpty() || image.Width() <= 0 || image.Height() <= 0 || image.Channels() != 3) return;
    // A zero destination size would divide by zero in SpanOf.
    if (source.w <= 0 || source.h <= 0 || dest.w <= 0 || dest.h <= 0) return;
    Clip c{std::max(dest.x, target.area.x), std::max(dest.y, target.area.y),
           std::min(dest.x + dest.w, target.area.x + target.area.w),
           std::min(dest.y + dest.h, target.area.y + target.area.h)};
    if (c.left >= c.right || c.top >= c.bottom) return;
    if (smooth)
        StretchAveraging(image, source, dest, target, c);
    else
        StretchNearest(image, source, dest, target, c);
}
