#pragma once
// JPEG files made at run time with libjpeg, for the tests and the benchmarks:
// any size, grey, colour, CMYK or YCCK.
#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

enum class JpegKind { Grey, Colour, Cmyk, Ycck };

// The colour of pixel (x, y): red, green, blue for Grey (red used) and
// Colour; cyan, magenta, yellow, black as stored (Adobe's inverted form) for
// Cmyk and Ycck.
using PixelSource = std::function<void(int x, int y, std::uint8_t out[4])>;

struct JpegOptions {
    int quality = 95;
    // 4:4:4 keeps flat colours close; false gives the encoder's usual 4:2:0, as cameras write.
    bool fullChroma = true;
    // Arithmetic coding packs a flat picture of millions of pixels into a few hundred bytes.
    bool arithmetic = false;
};

// The whole file.
std::string MakeJpeg(int width, int height, JpegKind kind, const PixelSource& pixel,
                     const JpegOptions& options = {});

// A file of one flat colour.
std::string MakeFlatJpeg(int width, int height, JpegKind kind, std::uint8_t a, std::uint8_t b = 0,
                         std::uint8_t c = 0, std::uint8_t d = 0);

}  // namespace testing_support
