/*
 * Builds JPEG files in memory with libjpeg. MakeJpeg sets up a compressor that writes into a
 * buffer libjpeg allocates, asks the PixelSource for each pixel one scanline at a time, then
 * copies the finished bytes into a string and frees the buffer. MakeFlatJpeg wraps MakeJpeg with a
 * source that returns the same four bytes for every pixel.
 */
#include "tests/support/jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace testing_support {

std::string MakeJpeg(int width, int height, JpegKind kind, const PixelSource& pixel,
                     const JpegOptions& options) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and sets size when compression finishes; the buffer is released
    // with free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    // Example: Colour takes 3 bytes per pixel, so a 10-pixel row is 30 bytes; Cmyk and Ycck both
    // take 4.
    int components = kind == JpegKind::Grey ? 1 : kind == JpegKind::Colour ? 3 : 4;
    cinfo.input_components = components;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : kind == JpegKind::Colour ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Ycck still takes CMYK input; jpeg_set_defaults chooses the stored colour space from the
    // input, so this override must come after it.
    if (kind == JpegKind::Ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // jpeg_set_defaults sets the sampling factors, so forcing 1x1 only holds when done after it.
    if (options.fullChroma) {
        for (int i = 0; i < cinfo.num_components; ++i)
            cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    }
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            // Zeroed so channels the source leaves unset are 0; only the first components bytes
            // are used, so Grey takes out[0].
            std::uint8_t value[4] = {};
            pixel(x, y, value);
            for (int c = 0; c < components; ++c) row[static_cast<std::size_t>(x * components + c)] = value[c];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string data(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return data;
}

std::string MakeFlatJpeg(int width, int height, JpegKind kind, std::uint8_t a, std::uint8_t b, std::uint8_t c,
                         std::uint8_t d) {
    return MakeJpeg(width, height, kind, [=](int, int, std::uint8_t out[4]) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = d;
    });
}

}  // namespace testing_support
