#include "preview/jpeg_decoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/atomic_file.h"
#include "platform/diagnostics.h"

namespace {

// libjpeg's default error_exit ends the process. Ours jumps back to the
// decode's entry instead; nothing between the jump and its target owns
// resources, so no destructor is skipped.
struct JumpingErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    platform::DiagnosticOutput(std::string("JPEG decode: ") + text + "\n");
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(cinfo->err)->jump, 1);
}

// A file cut short or whose image data stops early would come out with a
// grey lower part; that counts as a failure, not as a picture. Other
// warnings (stray bytes between segments and the like) leave a whole image.
void JumpOnMissingData(j_common_ptr cinfo, int level) {
    if (level < 0) {
        int code = cinfo->err->msg_code;
        if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) JumpOnError(cinfo);
    }
}

// Adobe CMYK and YCCK files store inverted ink values; others store them plainly.
void InkToBgr(const std::uint8_t* ink, int width, bool inverted, std::uint8_t* bgr) {
    for (int x = 0; x < width; ++x, ink += 4, bgr += 3) {
        unsigned c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
    }
}

// Everything that outlives a jump lives here, outside the frames a jump
// leaves: the frames between setjmp and libjpeg hold no C++ objects.
struct DecodeJob {
    jpeg_decompress_struct cinfo{};
    JumpingErrorManager err{};
    const std::string* data = nullptr;
    bool fullSize = true;
    PreviewImage image;
    std::vector<JSAMPROW> rows;
    std::vector<std::uint8_t> inkRow;
    int jpegWidth = 0;
    int jpegHeight = 0;
};

void ReadBgrRows(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, job.rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    }
}

void ReadInkRows(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    JSAMPROW ink = job.inkRow.data();
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &ink, 1);
        InkToBgr(ink, static_cast<int>(cinfo.output_width), cinfo.saw_Adobe_marker,
                 job.image.Row(y));
    }
}

bool PrepareRows(DecodeJob& job, bool ink) {
    int width = static_cast<int>(job.cinfo.output_width);
    int height = static_cast<int>(job.cinfo.output_height);
    if (!job.image.Allocate(width, height, 3)) return false;
    try {
        if (ink) {
            job.inkRow.resize(static_cast<std::size_t>(width) * 4);
        } else {
            job.rows.resize(static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y) job.rows[static_cast<std::size_t>(y)] = job.image.Row(y);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A frame header is a few bytes anyone can write: a claimed size is taken only
// when it is sane and the file is large enough to hold that many pixels.
// Huffman-coded data needs at least two bits per 8 x 8 block, so a real photo
// never comes near the allowance per byte; small images always pass.
constexpr std::uint64_t kMaxPixels = 400'000'000;
constexpr std::uint64_t kAlwaysAllowedPixels = 16'000'000;
constexpr std::uint64_t kPixelsPerByte = 4096;

bool PlausibleSize(std::uint64_t width, std::uint64_t height, std::uint64_t fileSize) {
    std::uint64_t pixels = width * height;
    return pixels <= kMaxPixels && pixels <= kAlwaysAllowedPixels + fileSize * kPixelsPerByte;
}

// Only plain data and the job live in this frame, so a longjmp back into it is safe.
bool RunDecode(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = JumpOnError;
    job.err.pub.emit_message = JumpOnMissingData;
    if (setjmp(job.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job.data->data()),
                 static_cast<unsigned long>(job.data->size()));
    jpeg_read_header(&cinfo, TRUE);
    job.jpegWidth = static_cast<int>(cinfo.image_width);
    job.jpegHeight = static_cast<int>(cinfo.image_height);
    if (!PlausibleSize(cinfo.image_width, cinfo.image_height, job.data->size())) {
        platform::DiagnosticOutput("JPEG decode: the frame header claims more pixels than the file can hold\n");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    bool ink = cinfo.num_components == 4;
    cinfo.out_color_space = ink ? JCS_CMYK : JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = job.fullSize ? 1 : 8;
    jpeg_calc_output_dimensions(&cinfo);
    if (!PrepareRows(job, ink)) {
        platform::DiagnosticOutput("JPEG decode: out of memory\n");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (ink)
        ReadInkRows(job);
    else
        ReadBgrRows(job);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Larger than any camera writes; a bound so that a stray huge file is refused, not read.
constexpr std::size_t kMaxPhotoFile = std::size_t(1) << 30;

}  // namespace

bool DecodeJpegFile(const std::string& path, bool fullSize, DecodedPhoto& out) {
    std::string data;
    if (!platform::ReadWholeFile(path, data, kMaxPhotoFile)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    auto job = std::make_unique<DecodeJob>();
    job->data = &data;
    job->fullSize = fullSize;
    if (!RunDecode(*job)) return false;
    out.image = std::move(job->image);
    out.jpegWidth = job->jpegWidth;
    out.jpegHeight = job->jpegHeight;
    return true;
}
