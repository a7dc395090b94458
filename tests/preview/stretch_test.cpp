/*
 * Tests StretchImage, which scales a source rectangle of a PreviewImage into a destination
 * rectangle. It writes opaque 32-bit pixels into a StretchTarget, but only where the target's area
 * overlaps the destination. Canvas supplies that target as a zero-filled buffer whose stride is
 * its width, so any pixel left unwritten reads 0. The tests compare fast sampling with smooth
 * averaging, both when shrinking and when enlarging.
 */
#include <gtest/gtest.h>

#include <vector>

#include "preview/stretch.h"

namespace {

// Columns alternate black and white.
PreviewImage Stripes(int width, int height) {
    PreviewImage image;
    EXPECT_TRUE(image.Allocate(width, height, 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t v = x % 2 ? 255 : 0;
            std::uint8_t* p = image.Row(y) + 3 * x;
            p[0] = p[1] = p[2] = v;
        }
    }
    return image;
}

struct Canvas {
    // One uint32 per pixel, starting at zero. The stride counts pixels, not bytes.
    explicit Canvas(ViewRect area) : pixels(static_cast<std::size_t>(area.w * area.h), 0u) {
        target.pixels = pixels.data();
        target.stride = area.w;
        target.area = area;
    }
    std::uint32_t At(int x, int y) const {
        // Converts absolute coordinates to a buffer index. With area {10, 10, 20, 20}, At(10, 15)
        // is index 5 × 20 + 0 = 100.
        return pixels[static_cast<std::size_t>((y - target.area.y) * target.area.w + (x - target.area.x))];
    }
    std::vector<std::uint32_t> pixels;
    StretchTarget target;
};

}  // namespace

TEST(Stretch, FastPicksPixelsAndSmoothAveragesThem) {
    PreviewImage image = Stripes(100, 64);
    for (bool smooth : {false, true}) {
        Canvas canvas({0, 0, 16, 16});
        // 6.25 columns a pixel: spans of 6 and 7, which sparse sampling would alias.
        StretchImage(image, {0, 0, 100, 64}, {0, 0, 16, 16}, canvas.target, smooth);
        // The top byte is alpha: 0xFF000000 is opaque black and 0xFFFFFFFF is opaque white.
        std::uint32_t px = canvas.At(7, 7);
        if (smooth) {
            for (int x = 0; x < 16; ++x) {
                unsigned grey = canvas.At(x, 7) & 0xFF;
                EXPECT_NEAR(grey, 128, 20) << "black and white average to grey at " << x;
            }
        } else {
            EXPECT_TRUE(px == 0xFF000000u || px == 0xFFFFFFFFu) << std::hex << px;
        }
    }
}

TEST(Stretch, ZoomedInEachImagePixelCoversABlock) {
    PreviewImage image = Stripes(4, 4);
    for (bool smooth : {false, true}) {
        Canvas canvas({0, 0, 40, 40});
        // Source columns 1 and 2, two rows, are spread over 40 pixels, so each column covers a
        // 20-pixel block. Smooth mode must keep the block edges pure as well.
        StretchImage(image, {1, 0, 2, 2}, {0, 0, 40, 40}, canvas.target, smooth);
        EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFFFu) << "column 1 is white";
        EXPECT_EQ(canvas.At(19, 39), 0xFFFFFFFFu);
        EXPECT_EQ(canvas.At(20, 0), 0xFF000000u) << "column 2 is black";
        EXPECT_EQ(canvas.At(39, 39), 0xFF000000u);
    }
}

TEST(Stretch, OnlyTheTargetAreaInsideTheDestinationIsWritten) {
    PreviewImage image;
    ASSERT_TRUE(image.Allocate(8, 8, 3));
    for (int y = 0; y < 8; ++y) std::fill(image.Row(y), image.Row(y) + 24, std::uint8_t(0x40));
    Canvas canvas({10, 10, 20, 20});
    // The destination covers x 5 to 24 and y 15 to 24, while the target covers 10 to 29 in both
    // directions. Only x 10 to 24, y 15 to 24 may change, and those become opaque 0x404040.
    StretchImage(image, {0, 0, 8, 8}, {5, 15, 20, 10}, canvas.target, true);
    EXPECT_EQ(canvas.At(10, 14), 0u) << "above the destination";
    EXPECT_EQ(canvas.At(10, 15), 0xFF404040u);
    EXPECT_EQ(canvas.At(24, 24), 0xFF404040u);
    EXPECT_EQ(canvas.At(25, 24), 0u) << "right of the destination";
    EXPECT_EQ(canvas.At(24, 25), 0u) << "below the destination";
}
