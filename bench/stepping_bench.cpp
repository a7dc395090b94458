// Stepping through a folder of 24-megapixel photos at a photographer's pace
// (one step every 600 ms), offscreen, the way the main window does it: the
// time from the Next command to the full-size photo painted in the preview,
// against the time of one full-size decode. Also the decode of five photos
// in a row against libjpeg decoding them into one reused buffer, and the
// peak resident memory.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "folder/folder_scan.h"
#include "bench/photo_folder_fixture.h"
#include "imaging/jpeg_decoder.h"
#include "preview/preview_frame.h"
#include "tests/support/jpeg_fixture.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kPhotos = 12;
constexpr int kPaceMs = 600;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

using bench::Median;

// Gradients with fine noise on top, so that the file holds about as much
// compressed data as a camera's photo of that size.
std::string MakePhoto(int variant) {
    unsigned seed = 12345u + static_cast<unsigned>(variant);
    testing_support::JpegOptions options;
    options.quality = 92;
    options.fullChroma = false;
    return testing_support::MakeJpeg(
        kWidth, kHeight, testing_support::JpegKind::Colour,
        [&](int x, int y, std::uint8_t out[4]) {
            seed = seed * 1103515245u + 12345u;
            int noise = static_cast<int>((seed >> 16) & 31) - 16;
            out[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / kWidth + noise, 0, 255));
            out[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / kHeight + noise + variant * 20, 0, 255));
            out[2] = static_cast<std::uint8_t>(std::clamp(((x / 40 + y / 40) % 2) * 120 + 60 + noise, 0, 255));
        },
        options);
}

// libjpeg on its own, decoding into padded blue-green-red rows of a buffer
// that stays (the least any display of the photo costs).
struct LibjpegFloor {
    std::unique_ptr<unsigned char[]> pixels{new unsigned char[(kWidth * 3 + 3) / 4 * 4 * std::size_t(kHeight)]};

    void Decode(const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) std::exit(1);
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr err{};
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        cinfo.out_color_space = JCS_EXT_BGR;
        jpeg_start_decompress(&cinfo);
        std::size_t stride = (cinfo.output_width * 3 + 3) & ~std::size_t(3);
        std::vector<JSAMPROW> rows(cinfo.output_height);
        for (JDIMENSION y = 0; y < cinfo.output_height; ++y) rows[y] = pixels.get() + y * stride;
        while (cinfo.output_scanline < cinfo.output_height)
            jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
    }
};

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void Pace(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// The folder's photos, written once and named as a camera names them.
std::vector<std::string> WritePhotos(const std::filesystem::path& dir) {
    std::vector<std::string> paths;
    for (int i = 0; i < kPhotos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        paths.push_back((dir / name).string());
        // Two different photos take turns, so no decode is of the photo just decoded.
        static const std::string photos[2] = {MakePhoto(0), MakePhoto(1)};
        std::ofstream(paths.back(), std::ios::binary) << photos[i % 2];
    }
    return paths;
}

// Five full-size decodes in a row: ours (reusing its block) against
// libjpeg into one buffer that stays. Returns the median of one of ours.
double TimeDecodes(const std::vector<std::string>& paths) {
    LibjpegFloor floor;
    floor.Decode(paths[0]);  // every file in the page cache, the floor's buffer touched once
    for (const std::string& p : paths) floor.Decode(p);
    std::vector<double> oursTimes;
    auto start = Clock::now();
    for (int i = 0; i < 5; ++i) floor.Decode(paths[static_cast<std::size_t>(i)]);
    double floorFive = Milliseconds(Clock::now() - start);
    // Ours the way the window steps: the block of the photo left is the next decode's.
    DecodedPhoto decoded;
    PreviewImage spare;
    auto decodeFive = [&](bool reuse) {
        auto t = Clock::now();
        for (int i = 0; i < 5; ++i) {
            DecodedPhoto next;
            if (!DecodeJpegFile(paths[static_cast<std::size_t>(i)], true, next, reuse ? &spare : nullptr)) std::exit(1);
            spare = reuse ? std::move(decoded.image) : PreviewImage{};
            decoded = std::move(next);
        }
        return Milliseconds(Clock::now() - t);
    };
    double freshFive = decodeFive(false);
    decodeFive(true);  // as for the floor, the blocks that take turns touched once before
    double oursFive = decodeFive(true);
    for (int i = 0; i < 5; ++i) {
        auto t = Clock::now();
        DecodedPhoto next;
        DecodeJpegFile(paths[static_cast<std::size_t>(i)], true, next, &spare);
        oursTimes.push_back(Milliseconds(Clock::now() - t));
        spare = std::move(decoded.image);
        decoded = std::move(next);
    }
    std::printf("five full-size decodes: libjpeg into one buffer %.0f ms, ours %.0f ms, ratio %.2f"
                " (a fresh block each time: %.0f ms, ratio %.2f)\n",
                floorFive, oursFive, oursFive / floorFive, freshFive, freshFive / floorFive);
    return Median(oursTimes);
}

void OpenInWindow(CPhotoEditDlg& dialog, const std::filesystem::path& dir) {
    dialog.OpenFolder().CancelStartup();
    dialog.show();
    QApplication::processEvents();
    folder::ScanObserver observer;
    dialog.OpenFolder().ScanFolder(dir.string() + "/", false, false, observer);
}

// Times each Next at the given pace; false when a step did not paint the
// next photo at full size.
bool StepThrough(CPhotoEditDlg& dialog, int pace, std::vector<double>& steps) {
    CPreviewFrame* frame = dialog.Preview()->Frame();
    for (int i = 1; i < kPhotos; ++i) {
        Pace(pace);
        int paints = frame->PaintCount();
        auto t = Clock::now();
        dialog.StepBy(1);
        double ms = Milliseconds(Clock::now() - t);
        if (dialog.Display().LastLoadWasFast() || frame->PaintCount() == paints || dialog.OpenFolder().Photos().GetCurrent() != i) {
            std::fprintf(stderr, "step %d: expected a painted full-size photo\n", i);
            return false;
        }
        steps.push_back(ms);
    }
    return true;
}

void PrintSteps(const std::vector<double>& steps, long idleKb) {
    std::printf("steps (ms):");
    for (double ms : steps) std::printf(" %.0f", ms);
    std::printf("\n");
    std::printf("peak resident memory while stepping %.0f MiB, %.0f MiB above the process before the window"
                " opened (one decoded photo is %.0f MiB)\n",
                PeakResidentKb() / 1024.0, (PeakResidentKb() - idleKb) / 1024.0, kWidth * 3.0 * kHeight / (1 << 20));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // stepping_bench [PACE_MS]: another pace, to see how the steps depend on it.
    const int pace = argc > 1 ? std::atoi(argv[1]) : kPaceMs;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "vantelo-stepping-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::vector<std::string> paths = WritePhotos(dir);
    std::printf("%d photos of %d x %d, %.1f MB each, one step every %d ms\n", kPhotos, kWidth, kHeight,
                std::filesystem::file_size(paths[0]) / 1e6, pace);
    const double oneDecode = TimeDecodes(paths);
    // The peak from here on is the stepping's alone.
    std::ofstream("/proc/self/clear_refs") << "5";
    long idleKb = PeakResidentKb();

    CurrentSettings().m_bFastLoad = 1;  // as shipped; at this pace no load is a fast one
    CPhotoEditDlg dialog;
    OpenInWindow(dialog, dir);
    std::vector<double> steps;
    if (!StepThrough(dialog, pace, steps)) return 1;
    double step = Median(steps);
    PrintSteps(steps, idleKb);
    std::filesystem::remove_all(dir);
    std::printf("median Next to full-size photo %.1f ms, one full-size decode %.1f ms, ratio R %.3f\n", step,
                oneDecode, step / oneDecode);
    return 0;
}
