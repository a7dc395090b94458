#pragma once
// Small JPEG files made at run time with libjpeg, for the decoding tests and
// the benchmark: any size, grey, colour, CMYK or YCCK.
#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

enum class JpegKind { Grey, Colour, Cmyk, Ycck };

// The colour of pixel (x, y): red, green, blue for Grey (red used) and
// Colour; cyan, magenta, yellow, black as stored (Adobe's inverted form) for
// Cmyk and Ycck.
using PixelSource = std::function<void(int x, int y, std::uint8_t out[4])>;

// The whole file; quality 95 with 4:4:4 sampling, so flat colours stay close.
std::string MakeJpeg(int width, int height, JpegKind kind, const PixelSource& pixel);

// A file of one flat colour.
std::string MakeFlatJpeg(int width, int height, JpegKind kind, std::uint8_t a, std::uint8_t b = 0,
                         std::uint8_t c = 0, std::uint8_t d = 0);

}  // namespace testing_support
