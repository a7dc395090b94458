#include <gtest/gtest.h>

#include "preview/display_image.h"

namespace {

// Every pixel names its own position, so a turned copy shows where each came from.
PreviewImage Numbered(int width, int height, int channels = 3) {
    PreviewImage image;
    EXPECT_TRUE(image.Allocate(width, height, channels));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Row(y) + channels * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>((x >> 8) | ((y >> 8) << 4));
        }
    }
    return image;
}

struct Pos {
    int x, y;
    bool operator==(const Pos&) const = default;
};
Pos SourceOf(const PreviewImage& display, int k, int j) {
    const std::uint8_t* p = display.Row(j) + 3 * k;
    return {p[0] | ((p[2] & 0x0F) << 8), p[1] | ((p[2] >> 4) << 8)};
}

}  // namespace

TEST(DisplayImage, TurnsAndCropsToWholeBlocksOfEight) {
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
        EXPECT_EQ(display.Header().height, -c.height);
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
                Pos want = angle == 90 ? Pos{j, 15 - k} : Pos{31 - j, k};
                ASSERT_EQ(SourceOf(display, k, j), want) << angle << " at " << k << "," << j;
            }
        }
    }
}

TEST(DisplayImage, AnEighthSizeDecodeIsCroppedLikeAnyOther) {
    PreviewImage decoded = Numbered(151, 101);  // 1203 x 803 at one eighth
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
    ASSERT_TRUE(BuildDisplayImage(decoded, 0, display, error));
    EXPECT_EQ(display.Width(), 0);
    EXPECT_EQ(display.Height(), 8);
    ASSERT_TRUE(BuildDisplayImage(decoded, 90, display, error));
    EXPECT_EQ(display.Width(), 8);
    EXPECT_EQ(display.Height(), 0);
}

TEST(DisplayImage, OnlyThreeChannelImagesCanBeShown) {
    PreviewImage decoded = Numbered(16, 16, 4);
    PreviewImage display = Numbered(8, 8);
    std::string error;
    EXPECT_FALSE(BuildDisplayImage(decoded, 0, display, error));
    EXPECT_EQ(error, "Not yet!");
    EXPECT_TRUE(display.IsEmpty());
}
