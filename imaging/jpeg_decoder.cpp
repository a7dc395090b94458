#include "imaging/jpeg_decoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// jpeglib.h first: its configuration decides which messages jerror.h lists.
#include <jpeglib.h>
#include <jerror.h>

#include "metadata/jpeg_segments.h"
#include "platform/atomic_file.h"
#include "platform/diagnostics.h"

namespace {

// libjpeg's default error_exit ends the process. Ours jumps back to the
// decode's entry instead; nothing between the jump and its target owns
// resources, so no destructor is skipped.
struct JumpingErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool decoding = false;     // between the start of the image data and its last row
    bool damaged = false;      // image data was lost
    bool nothingShown = false; // lost before the first row of blocks was whole
    bool dataEnded = false;    // no more image data will come: the rest can only be grey
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    platform::DiagnosticOutput(std::string("JPEG decode: ") + text + "\n");
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(cinfo->err)->jump, 1);
}

// The warnings after which a part of the picture is missing or garbled.
// Others (stray bytes between segments and the like) leave a whole image.
bool LosesImageData(int code) {
#if defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
    if (code == JWRN_ARITH_BAD_CODE) return true;
#endif
    return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
           code == JWRN_MUST_RESYNC;
}

// A file cut short or with corrupt data near its end still shows what it
// holds; libjpeg goes on with grey, and the photo is marked damaged.
void NoteDamage(j_common_ptr common, int level) {
    auto* err = reinterpret_cast<JumpingErrorManager*>(common->err);
    if (level >= 0 || !err->decoding || !LosesImageData(common->err->msg_code)) return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (!err->damaged) {
        char text[JMSG_LENGTH_MAX];
        common->err->format_message(common, text);
        platform::DiagnosticOutput(std::string("JPEG decode: ") + text + "\n");
        err->nothingShown = cinfo->input_scan_number <= 1 && cinfo->input_iMCU_row == 0;
    }
    err->damaged = true;
    // Past the end libjpeg would go on decoding zeros row by row: seconds for
    // a frame of millions of pixels in a file of a few hundred bytes. Without
    // restart markers nothing after the end can resynchronise, so the rest is
    // filled grey at once.
    int code = common->err->msg_code;
    if (code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && cinfo->restart_interval == 0)) err->dataEnded = true;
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
    int orientation = 1;
};

// A sequential file whose data has ended has nothing more to give; a
// progressive one has read all its scans before the first row comes out.
bool MoreRowsToRead(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (cinfo.output_scanline >= cinfo.output_height) return false;
    return !(job.err.dataEnded && !jpeg_has_multiple_scans(&cinfo));
}

void ReadBgrRows(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    while (MoreRowsToRead(job)) {
        jpeg_read_scanlines(&cinfo, job.rows.data() + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    }
}

void ReadInkRows(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    JSAMPROW ink = job.inkRow.data();
    while (MoreRowsToRead(job)) {
        int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &ink, 1);
        InkToBgr(ink, static_cast<int>(cinfo.output_width), cinfo.saw_Adobe_marker,
                 job.image.Row(y));
    }
}

// The grey libjpeg gives blocks without data.
constexpr std::uint8_t kMissingGrey = 128;

void FillMissingRows(DecodeJob& job) {
    std::size_t used = static_cast<std::size_t>(job.image.Width()) * 3;
    for (int y = static_cast<int>(job.cinfo.output_scanline); y < job.image.Height(); ++y)
        std::memset(job.image.Row(y), kMissingGrey, used);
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

// The first EXIF block among the APP1 segments libjpeg kept.
int OrientationOf(jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        std::string_view payload(reinterpret_cast<const char*>(m->data), m->data_length);
        if (metadata::IsExifPayload(payload)) return ExifOrientation(payload);
    }
    return 1;
}

void Finish(DecodeJob& job) {
    job.err.decoding = false;
    if (job.cinfo.output_scanline < job.cinfo.output_height) {
        FillMissingRows(job);
    } else {
        jpeg_finish_decompress(&job.cinfo);
    }
}

// Only plain data and the job live in this frame, so a longjmp back into it is safe.
bool RunDecode(DecodeJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = JumpOnError;
    job.err.pub.emit_message = NoteDamage;
    if (setjmp(job.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job.data->data()),
                 static_cast<unsigned long>(job.data->size()));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    job.jpegWidth = static_cast<int>(cinfo.image_width);
    job.jpegHeight = static_cast<int>(cinfo.image_height);
    job.orientation = OrientationOf(cinfo);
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
    job.err.decoding = true;
    jpeg_start_decompress(&cinfo);
    if (ink)
        ReadInkRows(job);
    else
        ReadBgrRows(job);
    Finish(job);
    jpeg_destroy_decompress(&cinfo);
    // Damage before the first whole row of blocks leaves nothing worth showing.
    return !job.err.nothingShown;
}

// Larger than any camera writes; a bound so that a stray huge file is refused, not read.
constexpr std::size_t kMaxPhotoFile = std::size_t(1) << 30;

}  // namespace

bool DecodeJpegData(const std::string& data, bool fullSize, DecodedPhoto& out, PreviewImage* reuse) {
    auto job = std::make_unique<DecodeJob>();
    job->data = &data;
    job->fullSize = fullSize;
    if (reuse) job->image = std::move(*reuse);
    bool decoded = RunDecode(*job);
    if (!decoded) {
        if (reuse) *reuse = std::move(job->image);
        return false;
    }
    out.image = std::move(job->image);
    out.jpegWidth = job->jpegWidth;
    out.jpegHeight = job->jpegHeight;
    out.orientation = job->orientation;
    out.damaged = job->err.damaged;
    return true;
}

bool DecodeJpegFile(const std::string& path, bool fullSize, DecodedPhoto& out, PreviewImage* reuse) {
    std::string data;
    if (!platform::ReadWholeFile(path, data, kMaxPhotoFile)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    return DecodeJpegData(data, fullSize, out, reuse);
}
