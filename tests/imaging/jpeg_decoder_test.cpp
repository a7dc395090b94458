/*
 * Exercises DecodeJpegFile on JPEGs built in memory by the fixture and on sample camera files, at
 * full size and at one eighth. Each test writes bytes into a temporary folder, decodes them into a
 * DecodedPhoto and checks its PreviewImage: row layout and bitmap header, conversion to
 * blue-green-red, the photo's own size kept beside the scaled one, and the damaged flag. Pixel
 * checks go through PixelAt or the 16 x 16 MeanAt and allow 3 levels per channel, because JPEG is
 * lossy. Refusals and damage are also checked in the text that a DiagnosticLines collects while it
 * is alive.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "imaging/jpeg_decoder.h"
#include "tests/support/diagnostic_lines.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Blue, green, red of a decoded pixel.
struct Bgr {
    int b, g, r;
};
// Assumes three bytes per pixel with blue first, as the decoded image holds them; x counts pixels,
// and Row(y) gives the first byte of row y.
Bgr PixelAt(const PreviewImage& image, int x, int y) {
    const std::uint8_t* p = image.Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// The mean of the 16 x 16 pixels from (x, y): noise and block edges averaged out.
Bgr MeanAt(const PreviewImage& image, int x, int y) {
    // Sums each channel over 256 pixels and divides with truncation. The caller must keep x + 15
    // and y + 15 inside the image: (300, 220) on a 320 x 240 image reads up to (315, 235).
    int sum[3] = {};
    for (int j = y; j < y + 16; ++j)
        for (int i = x; i < x + 16; ++i)
            for (int c = 0; c < 3; ++c) sum[c] += image.Row(j)[3 * i + c];
    return {sum[0] / 256, sum[1] / 256, sum[2] / 256};
}

void ExpectNear(Bgr got, Bgr want, const std::string& what) {
    // Three levels of slack per channel cover the rounding and loss of a JPEG round trip.
    EXPECT_LE(std::abs(got.b - want.b), 3) << what << " blue " << got.b;
    EXPECT_LE(std::abs(got.g - want.g), 3) << what << " green " << got.g;
    EXPECT_LE(std::abs(got.r - want.r), 3) << what << " red " << got.r;
}

std::string WriteJpeg(const TempDir& dir, const char* name, const std::string& data) {
    // A second call with the same name overwrites the earlier file, which the loops below rely on.
    std::string path = dir.File(name);
    WriteFile(path, data);
    return path;
}

}  // namespace

TEST(JpegDecoder, FullSizeRowsArePaddedToFourBytesTopRowFirstInBlueGreenRed) {
    TempDir dir;
    // Red above, blue below: a file read bottom-up or in red-green-blue order shows the fault.
    std::string path = WriteJpeg(dir, "a.jpg", MakeJpeg(1203, 803, JpegKind::Colour, [](int, int y, std::uint8_t* out) {
        // The fixture takes red, green, blue in that order; the decoder must give them back
        // reversed, as the {0, 0, 255} expected at the top shows.
        out[0] = y < 400 ? 255 : 0;
        out[1] = 0;
        out[2] = y < 400 ? 0 : 255;
    }));
    DecodedPhoto photo;
    ASSERT_TRUE(DecodeJpegFile(path, true, photo));
    const PreviewImage& image = photo.image;
    EXPECT_EQ(image.Width(), 1203);
    EXPECT_EQ(image.Height(), 803);
    EXPECT_EQ(image.Channels(), 3);
    // 1203 pixels x 3 bytes = 3609 bytes, rounded up to a multiple of four = 3612, which leaves
    // three pad bytes at offsets 3609 to 3611.
    EXPECT_EQ(image.Stride(), 3612u);
    EXPECT_EQ(photo.jpegWidth, 1203);
    EXPECT_EQ(photo.jpegHeight, 803);
    EXPECT_FALSE(photo.damaged);
    EXPECT_EQ(photo.orientation, 1);
    ExpectNear(PixelAt(image, 10, 10), {0, 0, 255}, "top");
    ExpectNear(PixelAt(image, 1202, 802), {255, 0, 0}, "bottom right");
    for (int y : {0, 401, 802}) {
        // The pad bytes follow the last pixel's three bytes and must be zero on the top, middle
        // and bottom rows.
        const std::uint8_t* pad = image.Row(y) + 3609;
        EXPECT_EQ(pad[0] | pad[1] | pad[2], 0) << "pad bytes of row " << y;
    }
    BitmapInfoHeader header = image.Header();
    // 40 is the size of a BMP-format info header. A negative height there marks rows stored top
    // first, and compression 0 means plain uncompressed pixels.
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, 1203);
    EXPECT_EQ(header.height, -803);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.compression, 0u);
}

TEST(JpegDecoder, OneEighthSizeIsRoundedUpAndKeepsThePhotosOwnSize) {
    TempDir dir;
    std::string path = WriteJpeg(dir, "a.jpg", MakeFlatJpeg(1203, 803, JpegKind::Colour, 0, 255, 0));
    DecodedPhoto photo;
    ASSERT_TRUE(DecodeJpegFile(path, false, photo));
    // The eighth size rounds up: 1203 / 8 = 150.375 gives 151, and 803 / 8 = 100.375 gives 101.
    // Then 151 x 3 = 453 bytes pads to a stride of 456.
    EXPECT_EQ(photo.image.Width(), 151);
    EXPECT_EQ(photo.image.Height(), 101);
    EXPECT_EQ(photo.image.Stride(), 456u);
    // jpegWidth and jpegHeight keep the frame's own size, not the scaled one.
    EXPECT_EQ(photo.jpegWidth, 1203);
    EXPECT_EQ(photo.jpegHeight, 803);
    ExpectNear(PixelAt(photo.image, 150, 100), {0, 255, 0}, "green");
}

// Grey photos and the four-channel ones (which once decoded but could not be
// shown) all come out as three-channel blue-green-red.
TEST(JpegDecoder, GreyAndInkPhotosBecomeBlueGreenRed) {
    // in holds the fixture's value for each component the kind uses (one for grey, four for the
    // ink kinds); want is the expected blue-green-red.
    struct Case {
        const char* name;
        JpegKind kind;
        std::uint8_t in[4];
        Bgr want;
    } cases[] = {
        {"grey", JpegKind::Grey, {200}, {200, 200, 200}},
        // Adobe's inverted inks: cyan 0 %, magenta 100 %, yellow 100 %, black 0 % is red.
        {"cmyk red", JpegKind::Cmyk, {255, 0, 0, 255}, {0, 0, 255}},
        {"cmyk half black", JpegKind::Cmyk, {255, 255, 255, 128}, {128, 128, 128}},
        {"ycck blue", JpegKind::Ycck, {0, 0, 255, 255}, {255, 0, 0}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Each case rewrites ink.jpg and is checked at both scales; a width of 40 decodes to 5 at
        // one eighth.
        std::string path = WriteJpeg(dir, "ink.jpg", MakeFlatJpeg(40, 24, c.kind, c.in[0], c.in[1], c.in[2], c.in[3]));
        for (bool full : {true, false}) {
            DecodedPhoto photo;
            ASSERT_TRUE(DecodeJpegFile(path, full, photo)) << c.name;
            EXPECT_EQ(photo.image.Channels(), 3) << c.name;
            EXPECT_EQ(photo.image.Width(), full ? 40 : 5) << c.name;
            // The bottom-right pixel is read, so the conversion must reach the image's last pixel
            // and not just its first block.
            ExpectNear(PixelAt(photo.image, photo.image.Width() - 1, photo.image.Height() - 1), c.want,
                       std::string(c.name) + (full ? " full" : " eighth"));
        }
    }
}

TEST(JpegDecoder, FilesWithNothingToShowFailAndLeaveThePreviousImage) {
    TempDir dir;
    // A gradient, so the good decode holds a real image and each cut below still starts with real
    // headers to parse.
    std::string good = MakeJpeg(320, 240, JpegKind::Colour, [](int x, int y, std::uint8_t* out) {
        out[0] = static_cast<std::uint8_t>(x);
        out[1] = static_cast<std::uint8_t>(y);
        out[2] = static_cast<std::uint8_t>(x ^ y);
    });
    // Offset of the start-of-scan marker. For three components the marker and scan header take 14
    // bytes, so the first case keeps just 40 bytes of coded data.
    std::size_t sos = good.find("\xFF\xDA");
    struct Case {
        const char* name;
        std::string data;
    } cases[] = {
        {"cut short before its first row of blocks", good.substr(0, sos + 14 + 40)},
        {"cut short in the headers", good.substr(0, 200)},
        {"only a start marker", std::string("\xFF\xD8", 2)},
        {"empty", ""},
        {"not a JPEG", "GIF89a this is not a photo"},
        {"frame header that claims 60000 x 60000", [&] {
             std::string d = good;
             // The frame header's height sits 5 bytes after its marker (marker 2, length 2,
             // precision 1), with the width 2 bytes later, both big-endian.
             std::size_t sof = d.find("\xFF\xC0", 2);
             d[sof + 5] = static_cast<char>(0xEA), d[sof + 6] = static_cast<char>(0x60);  // height
             d[sof + 7] = static_cast<char>(0xEA), d[sof + 8] = static_cast<char>(0x60);  // width
             return d;
         }()},
    };
    DecodedPhoto photo;
    std::string goodPath = WriteJpeg(dir, "good.jpg", good);
    // A good decode comes first, so each case can show that a failure leaves this image buffer,
    // its width and jpegWidth in place.
    ASSERT_TRUE(DecodeJpegFile(goodPath, true, photo));
    // The buffer's address is kept to compare: a failed decode must not replace or reallocate the
    // pixels.
    const std::uint8_t* before = photo.image.Pixels();
    for (const Case& c : cases) {
        std::string path = WriteJpeg(dir, "bad.jpg", c.data);
        for (bool full : {true, false}) {
            // Every bad case must fail at both full and eighth size.
            EXPECT_FALSE(DecodeJpegFile(path, full, photo)) << c.name;
            EXPECT_EQ(photo.image.Pixels(), before) << c.name;
            EXPECT_EQ(photo.image.Width(), 320) << c.name;
            EXPECT_EQ(photo.jpegWidth, 320) << c.name;
        }
    }
    // A path with no file behind it fails as well.
    EXPECT_FALSE(DecodeJpegFile(dir.File("missing.jpg"), true, photo));
}

// A few bytes of header must not make the decoder ask for gigabytes.
TEST(JpegDecoder, RefusesAFrameHeaderClaimingMorePixelsThanTheFileCanHold) {
    TempDir dir;
    // A flat 16 x 16 photo of only a few hundred bytes; each case rewrites just the frame header's
    // size in a copy of it.
    std::string small = MakeFlatJpeg(16, 16, JpegKind::Colour, 10, 20, 30);
    std::size_t sof = small.find("\xFF\xC0", 2);
    ASSERT_NE(sof, std::string::npos);
    struct Case {
        const char* what;
        int width, height;
        bool decodes;
    } cases[] = {
        {"60000 x 60000 in a few hundred bytes", 60000, 60000, false},
        {"65000 x 300: wide, a little too many for the bytes", 65000, 300, false},
        {"4000 x 4000: small enough to try", 4000, 4000, true},
    };
    for (const Case& c : cases) {
        std::string data = small;
        // Height, then width, each as two big-endian bytes, at the same offsets as in the previous
        // test.
        data[sof + 5] = static_cast<char>(c.height >> 8), data[sof + 6] = static_cast<char>(c.height & 0xFF);
        data[sof + 7] = static_cast<char>(c.width >> 8), data[sof + 8] = static_cast<char>(c.width & 0xFF);
        std::string path = WriteJpeg(dir, "claims.jpg", data);
        DiagnosticLines diagnostics;
        DecodedPhoto photo;
        // The return value is not checked. The refusal is detected only by its diagnostic text, so
        // the 4000 x 4000 case passes whether or not its decode then succeeds.
        DecodeJpegFile(path, false, photo);
        bool refused = diagnostics.Text().find("claims more pixels") != std::string::npos;
        EXPECT_EQ(refused, !c.decodes) << c.what;
    }
}

TEST(JpegDecoder, ReadsTheSampleCameraPhotos) {
    // At full size the decoded width must equal the frame's width for every sample, including the
    // one from the orientation set.
    for (const char* name : {"cameras/Canon_40D.jpg", "cameras/Nikon_D70.jpg", "orientation/portrait_6.jpg"}) {
        DecodedPhoto photo;
        ASSERT_TRUE(DecodeJpegFile(TestDataPath(name), true, photo)) << name;
        EXPECT_GT(photo.image.Width(), 0) << name;
        EXPECT_EQ(photo.image.Width(), photo.jpegWidth) << name;
    }
}

// A file cut short or with corrupt data near its end shows what it holds, the
// rest grey, and says it is damaged; libjpeg would otherwise go on decoding
// nothing for every missing row (arithmetic-coded data packs millions of
// pixels into a few bytes, so a cut one took seconds and hundreds of MB).
TEST(JpegDecoder, DamagedImageDataShowsWhatDecodesAndTheRestGrey) {
    // A linear congruential generator seeded at 7 and captured by reference, so the noise carries
    // on from pixel to pixel and from one image to the next.
    unsigned seed = 7;
    auto noisyRed = [&](int, int, std::uint8_t* out) {
        seed = seed * 1103515245u + 12345u;
        // Red is 200 plus a value from 0 to 15, and green and blue are 0 to 15. So 16 x 16 means
        // come to about 207.5 and 7.5, which the expected {8, 8, 208} meets within 3.
        out[0] = static_cast<std::uint8_t>(200 + ((seed >> 16) & 15));
        out[1] = out[2] = static_cast<std::uint8_t>((seed >> 20) & 15);
    };
    std::string noisy = MakeJpeg(320, 240, JpegKind::Colour, noisyRed);
    JpegOptions arithmetic;
    arithmetic.arithmetic = true;
    // Noise in the top rows, flat below: millions of pixels in a few kilobytes.
    std::string flatArithmetic = MakeJpeg(4000, 2000, JpegKind::Colour, [&](int x, int y, std::uint8_t* out) {
        // The top rows reuse the noise generator; return only ends this pixel's work.
        if (y < 32) return noisyRed(x, y, out);
        out[0] = 200, out[1] = out[2] = 10;
    }, arithmetic);
    // Checks that the arithmetic-coded photo really is compact: 8 million pixels in under 200,000
    // bytes.
    ASSERT_LT(flatArithmetic.size(), 200'000u);
    std::string corrupt = noisy;
    // From nine tenths of the way in, every seventh byte is overwritten, stopping short of the
    // last two so the end marker survives.
    for (std::size_t i = corrupt.size() * 9 / 10; i < corrupt.size() - 2; i += 7) corrupt[i] = '\x5A';
    // Only the file cut at half has its bottom checked for grey 128; for the corrupt and
    // arithmetic cases only the top block's mean is compared.
    struct Case {
        const char* name;
        std::string data;
        int width, height;
        Bgr top;
        bool bottomGrey;
    } cases[] = {
        {"cut short", noisy.substr(0, noisy.size() / 2), 320, 240, {8, 8, 208}, true},
        {"corrupt near the end", corrupt, 320, 240, {8, 8, 208}, false},
        {"arithmetic-coded, cut short", flatArithmetic.substr(0, flatArithmetic.size() - 5), 4000, 2000,
         {8, 8, 208}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string path = WriteJpeg(dir, "damaged.jpg", c.data);
        DecodedPhoto photo;
        DiagnosticLines diagnostics;
        // Damage is not failure: the decode succeeds at the photo's full size and sets damaged.
        ASSERT_TRUE(DecodeJpegFile(path, true, photo)) << c.name;
        EXPECT_TRUE(photo.damaged) << c.name;
        EXPECT_EQ(photo.image.Width(), c.width) << c.name;
        EXPECT_EQ(photo.image.Height(), c.height) << c.name;
        ExpectNear(MeanAt(photo.image, 0, 0), c.top, std::string(c.name) + " top");
        // (300, 220) lies in the bottom rows, past what the half-cut file still codes, so that
        // region must be filled with mid grey.
        if (c.bottomGrey) ExpectNear(MeanAt(photo.image, 300, 220), {128, 128, 128}, std::string(c.name) + " bottom");
        // Every damaged decode must also report itself in the diagnostics with this prefix.
        EXPECT_NE(diagnostics.Text().find("JPEG decode: "), std::string::npos) << c.name;
    }
}
