// How long showing a photo takes against what libjpeg alone needs for the
// same decode. A 24-megapixel JPEG is made at run time; libjpeg decodes it
// into blue-green-red rows at full and at one-eighth size, then the main
// window loads it the way stepping through a folder does, up to the painted
// preview: a full load, and a fast (one-eighth) load right after another.
#include <QApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "tests/support/jpeg_fixture.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Gradients with fine noise on top, so that the file holds about as much
// compressed data as a camera's photo of that size.
void WritePhoto(const std::string& path) {
    unsigned seed = 12345;
    testing_support::JpegOptions options;
    options.quality = 92;
    options.fullChroma = false;
    std::string data = testing_support::MakeJpeg(
        kWidth, kHeight, testing_support::JpegKind::Colour,
        [&](int x, int y, std::uint8_t out[4]) {
            seed = seed * 1103515245u + 12345u;
            int noise = static_cast<int>((seed >> 16) & 31) - 16;
            out[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / kWidth + noise, 0, 255));
            out[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / kHeight + noise, 0, 255));
            out[2] = static_cast<std::uint8_t>(std::clamp(((x / 40 + y / 40) % 2) * 120 + 60 + noise, 0, 255));
        },
        options);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data.data(), 1, data.size(), file) != data.size()) std::exit(1);
    std::fclose(file);
}

// libjpeg on its own: the file read through stdio and decoded straight into
// padded blue-green-red rows, the least any display of the photo costs.
double LibjpegAlone(const std::string& path, int denom) {
    FILE* file = std::fopen(path.c_str(), "rb");
    auto start = Clock::now();
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = static_cast<unsigned>(denom);
    jpeg_start_decompress(&cinfo);
    std::size_t stride = (cinfo.output_width * 3 + 3) & ~std::size_t(3);
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * cinfo.output_height]);
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y) rows[y] = pixels.get() + y * stride;
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    double ms = Milliseconds(Clock::now() - start);
    std::fclose(file);
    return ms;
}

double Measure(const std::function<double()>& run) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) times.push_back(run());
    return Median(times);
}

void Report(const char* what, double floor, double ours) {
    std::printf("%-34s libjpeg alone %7.1f ms   LoadCurrentPhoto %7.1f ms   ratio %.3f\n", what, floor, ours,
                ours / floor);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantelo-preview-bench";
    std::filesystem::create_directories(dir);
    std::string photo = (dir / "photo-24mp.jpg").string();
    WritePhoto(photo);
    std::printf("%d x %d photo, %.1f MB, median of %d runs\n", kWidth, kHeight,
                std::filesystem::file_size(photo) / 1e6, kRuns);

    CPhotoEditDlg dialog;
    dialog.show();
    QApplication::processEvents();
    CPreviewDlg* preview = dialog.Preview();
    std::printf("preview frame %d x %d pixels\n", preview->View().Frame().w, preview->View().Frame().h);

    auto fullLoad = [&] {
        QThread::msleep(150);  // stepping has paused: a full decode
        auto start = Clock::now();
        dialog.ShowPhoto(photo);
        double ms = Milliseconds(Clock::now() - start);
        if (dialog.Display().LastLoadWasFast()) std::fprintf(stderr, "expected a full load\n");
        return ms;
    };
    auto fastLoad = [&] {
        QThread::msleep(150);
        dialog.ShowPhoto(photo);  // the photo stepped from, just before
        int paints = preview->Frame()->PaintCount();
        auto start = Clock::now();
        dialog.ShowPhoto(photo);
        double ms = Milliseconds(Clock::now() - start);
        if (!dialog.Display().LastLoadWasFast() || preview->Frame()->PaintCount() == paints)
            std::fprintf(stderr, "expected a painted one-eighth load\n");
        return ms;
    };

    LibjpegAlone(photo, 1);  // the file in the page cache for everyone
    double floorFull = Measure([&] { return LibjpegAlone(photo, 1); });
    double floorEighth = Measure([&] { return LibjpegAlone(photo, 8); });
    CurrentSettings().m_bFastScale = 1;
    double full = Measure(fullLoad);
    double fast = Measure(fastLoad);
    CurrentSettings().m_bFastScale = 0;
    double fullSmooth = Measure(fullLoad);
    double fastSmooth = Measure(fastLoad);

    Report("full load, fast scaling", floorFull, full);
    Report("fast (1/8) load, fast scaling", floorEighth, fast);
    Report("full load, smooth scaling", floorFull, fullSmooth);
    Report("fast (1/8) load, smooth scaling", floorEighth, fastSmooth);
    std::filesystem::remove_all(dir);
    return 0;
}
