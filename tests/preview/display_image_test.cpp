/*
 * Checks BuildDisplayImage, which turns a decoded three-channel image by a quarter-turn angle,
 * optionally after an upright turn taken from the EXIF orientation. It also cuts each side down to
 * a whole multiple of 8 pixels. Numbered writes every pixel's own stored coordinates into it and
 * SourceOf reads them back from the result. Each test can then say which stored pixel landed at
 * each place. The last test decodes real sample files instead and compares them by the brightness
 * of small patches.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "imaging/jpeg_decoder.h"
#include "preview/display_image.h"
#include "tests/support/temp_dir.h"

namespace {

// Every pixel names its own position, so a turned copy shows where each came from.
PreviewImage Numbered(int width, int height, int channels = 3) {
    PreviewImage image;
    EXPECT_TRUE(image.Allocate(width, height, channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are reached through Row rather than by width times channels, because rows can
            // be padded. For a 151-pixel row, Stride is 456 rather than 453.
            std::uint8_t* p = image.Row(y) + channels * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            // The low 8 bits of x and y go in bytes 0 and 1, and their next 4 bits share byte 2: x
            // in the low nibble, y in the high. For (1199, 799) the bytes are 175, 31 and 0x34,
            // and any coordinate up to 4095 can be rebuilt.
            p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 4));
        }
    }
    return image;
}

struct Pos {
    int x, y;
    bool operator==(const Pos&) const = default;
};
// Reverses Numbered for a three-channel result, reading column k of row j. With bytes 175, 31 and
// 0x34 it gives 175 | 4 << 8 = 1199 and 31 | 3 << 8 = 799.
Pos SourceOf(const PreviewImage& display, int k, int j) {
    const std::uint8_t* p = display.Row(j) + 3 * k;
    return {p[0] | ((p[2] & 0x0F) << 8), p[1] | ((p[2] >> 4) << 8)};
}

}  // namespace

TEST(DisplayImage, TurnsAndCropsToWholeBlocksOfEight) {
    // 1203 x 803 keeps 1200 x 800, the largest multiples of 8. The corner cases show the cut falls
    // on the stored right and bottom at every angle, before the turn.
    PreviewImage decoded = Numbered(1203, 803);
    struct Case {
        int angle;
        int width, height;
        Pos topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {0, 1200, 800, {0, 0}, {1199, 0}, {0, 799}, {1199, 799}},
        {90, 800, 1200, {0, 799}, {0, 0}, {1199, 799}, {1199, 0}},
        {180, 1200, 800, {1199, 799}, {0, 799}, {1199, 0}, {0, 0}},
        {270, 800, 1200, {1199, 0}, {1199, 799}, {0, 0}, {0, 799}},
    };
    for (const Case& c : cases) {
        PreviewImage display;
        std::string error;
        ASSERT_TRUE(BuildDisplayImage(decoded, c.angle, display, error)) << c.angle;
        ASSERT_EQ(display.Width(), c.width) << c.angle;
        ASSERT_EQ(display.Height(), c.height) << c.angle;
        EXPECT_EQ(display.Header().width, c.width);
        // The header carries the height negated, while Width and Height stay positive.
        EXPECT_EQ(display.Header().height, -c.height);
        // r and b are the last column and last row of the display, not sizes.
        int r = c.width - 1, b = c.height - 1;
        EXPECT_EQ(SourceOf(display, 0, 0), c.topLeft) << c.angle;
        EXPECT_EQ(SourceOf(display, r, 0), c.topRight) << c.angle;
        EXPECT_EQ(SourceOf(display, 0, b), c.bottomLeft) << c.angle;
        EXPECT_EQ(SourceOf(display, r, b), c.bottomRight) << c.angle;
    }
}

TEST(DisplayImage, QuarterTurnsMatchTheRotationFormulasEverywhere) {
    PreviewImage decoded = Numbered(37, 21);  // shown part 32 x 16
    for (int angle : {90, 270}) {
        PreviewImage display;
        std::string error;
        ASSERT_TRUE(BuildDisplayImage(decoded, angle, display, error));
        for (int j = 0; j < display.Height(); ++j) {
            for (int k = 0; k < display.Width(); ++k) {
                // At 90 the display is 16 wide, so its column k comes from stored row 15 - k.
                // Display (0, 0) is stored (0, 15), the bottom left of the kept 32 x 16 part. At
                // 270 it is stored (31, 0), the top right.
                Pos want = angle == 90 ? Pos{j, 15 - k} : Pos{31 - j, k};
                ASSERT_EQ(SourceOf(display, k, j), want) << angle << " at " << k << "," << j;
            }
        }
    }
}

TEST(DisplayImage, AnEighthSizeDecodeIsCroppedLikeAnyOther) {
    PreviewImage decoded = Numbered(151, 101);  // 1203 x 803 at one eighth
    // 151 x 3 is 453 bytes, and the stride rounds that up to a multiple of four. 151 and 101 cut
    // to 144 and 96.
    EXPECT_EQ(decoded.Stride(), 456u);
    PreviewImage display;
    std::string error;
    ASSERT_TRUE(BuildDisplayImage(decoded, 0, display, error));
    EXPECT_EQ(display.Width(), 144);
    EXPECT_EQ(display.Height(), 96);
    ASSERT_TRUE(BuildDisplayImage(decoded, 270, display, error));
    EXPECT_EQ(display.Width(), 96);
    EXPECT_EQ(display.Height(), 144);
}

TEST(DisplayImage, PhotosUnderEightPixelsShowNoColumnsOrRows) {
    PreviewImage decoded = Numbered(5, 12);
    std::string error;
    PreviewImage display;
    // A side under 8 pixels becomes 0 while the call still succeeds. Only the width of 5 vanishes,
    // and after a quarter turn it is the height.
    ASSERT_TRUE(BuildDisplayImage(decoded, 0, display, error));
    EXPECT_EQ(display.Width(), 0);
    EXPECT_EQ(display.Height(), 8);
    ASSERT_TRUE(BuildDisplayImage(decoded, 90, display, error));
    EXPECT_EQ(display.Width(), 8);
    EXPECT_EQ(display.Height(), 0);
}

TEST(DisplayImage, OnlyThreeChannelImagesCanBeShown) {
    PreviewImage decoded = Numbered(16, 16, 4);
    // The display starts filled, so the test can show that a failed build leaves it empty rather
    // than untouched.
    PreviewImage display = Numbered(8, 8);
    std::string error;
    EXPECT_FALSE(BuildDisplayImage(decoded, 0, display, error));
    EXPECT_EQ(error, "Not yet!");
    EXPECT_TRUE(display.IsEmpty());
}

// Each EXIF Orientation as its two rows say (where the stored first row and
// first column belong), over every pixel; the remainders of fewer than 8
// pixels are cut from the upright picture, and the user's turn comes last.
TEST(DisplayImage, OrientationShowsThePhotoUprightThenTheUsersTurn) {
    // w and h are constant expressions, so the lambdas below can use them without capturing.
    // Orientations 5 to 8 swap the sides, so their kept part is 16 x 32.
    const int w = 37, h = 21;  // stored; upright 37 x 21 shows 32 x 16, 21 x 37 shows 16 x 32
    PreviewImage decoded = Numbered(w, h);
    struct Case {
        int orientation;
        int angle;
        int width, height;
        // Maps a display pixel (x, y) to the stored pixel it must hold. For orientation 6, display
        // (0, 0) is stored (0, 20), the stored bottom left, so the photo was turned right.
        std::function<Pos(int x, int y)> source;
    } cases[] = {
        {1, 0, 32, 16, [](int x, int y) { return Pos{x, y}; }},
        {2, 0, 32, 16, [](int x, int y) { return Pos{w - 1 - x, y}; }},
        {3, 0, 32, 16, [](int x, int y) { return Pos{w - 1 - x, h - 1 - y}; }},
        {4, 0, 32, 16, [](int x, int y) { return Pos{x, h - 1 - y}; }},
        {5, 0, 16, 32, [](int x, int y) { return Pos{y, x}; }},
        {6, 0, 16, 32, [](int x, int y) { return Pos{y, h - 1 - x}; }},
        {7, 0, 16, 32, [](int x, int y) { return Pos{w - 1 - y, h - 1 - x}; }},
        {8, 0, 16, 32, [](int x, int y) { return Pos{w - 1 - y, x}; }},
        // Upright 16 x 32 turned right: its bottom-left pixel comes to the top left.
        {6, 90, 32, 16, [](int x, int y) { return Pos{31 - x, h - 1 - y}; }},
        {2, 270, 16, 32, [](int x, int y) { return Pos{w - 1 - (31 - y), x}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << ", turned " << c.angle);
        PreviewImage display;
        std::string error;
        // The upright turn is applied first and the user's angle after it. Orientation 2 turned
        // 270 is therefore checked against a mirror followed by a turn, not the other way round.
        ASSERT_TRUE(BuildDisplayImage(decoded, UprightTurn(c.orientation), c.angle, display, error));
        ASSERT_EQ(display.Width(), c.width);
        ASSERT_EQ(display.Height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) ASSERT_EQ(SourceOf(display, x, y), c.source(x, y)) << x << "," << y;
    }
}

// The samples hold one scene stored turned four ways (each saved again, so
// they differ a little): each shows as the one stored upright does, far more
// alike than the same photo shown upside down.
TEST(DisplayImage, OrientationSamplesShowUpright) {
    auto shown = [](const char* name, int angle) {
        DecodedPhoto photo;
        EXPECT_TRUE(DecodeJpegFile(testing_support::TestDataPath(name), true, photo)) << name;
        PreviewImage display;
        std::string error;
        EXPECT_TRUE(BuildDisplayImage(photo.image, photo.Upright(), angle, display, error));
        // The rows are borrowed from the decoded image when nothing turns.
        PreviewImage copy;
        // The copy owns its rows, so the returned image stays readable after photo and display go
        // out of scope.
        copy.Allocate(display.Width(), display.Height(), 3);
        const PreviewImage& view = display;
        for (int y = 0; y < view.Height(); ++y) std::memcpy(copy.Row(y), view.Row(y), view.Width() * 3u);
        return copy;
    };
    // The mean difference of 8 x 8 patches over a grid of 6 x 6.
    auto difference = [](const PreviewImage& a, const PreviewImage& b) {
        EXPECT_EQ(a.Width(), b.Width());
        EXPECT_EQ(a.Height(), b.Height());
        int total = 0, patches = 0;
        for (int py = 0; py < 6; ++py) {
            for (int px = 0; px < 6; ++px, ++patches) {
                // Patch origins sit at the odd twelfths of each side. For 1200 columns that is
                // 100, 300, and so on up to 1100, and the 8-pixel patch at 1100 ends at 1107,
                // inside the image.
                int x = a.Width() * (2 * px + 1) / 12, y = a.Height() * (2 * py + 1) / 12, sum = 0;
                for (int j = y; j < y + 8; ++j)
                    for (int i = 3 * x; i < 3 * (x + 8); ++i) sum += a.Row(j)[i] - b.Row(j)[i];
                // Integer division: a patch whose mean differs by less than 1 counts as 0.
                total += std::abs(sum) / 192;
            }
        }
        // The average over the 36 patches, again truncated.
        return total / patches;
    };
    struct Case {
        const char* reference;
        const char* turned;
    } cases[] = {
        {"orientation/landscape_1.jpg", "orientation/landscape_3.jpg"},
        {"orientation/landscape_1.jpg", "orientation/landscape_6.jpg"},
        {"orientation/landscape_1.jpg", "orientation/landscape_8.jpg"},
        {"orientation/portrait_1.jpg", "orientation/portrait_6.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turned);
        // The reference is shown with no user turn, so its upright orientation alone sets the
        // target.
        PreviewImage want = shown(c.reference, 0);
        int upright = difference(shown(c.turned, 0), want);
        int upsideDown = difference(shown(c.turned, 180), want);
        EXPECT_LE(upright, 20) << "upside down: " << upsideDown;
        // Showing the turned file upright must be more than three times closer to the reference
        // than showing it upside down. This keeps the test meaningful for scenes that are nearly
        // symmetric.
        EXPECT_LT(upright * 3, upsideDown) << "upright: " << upright;
    }
}
