// How much reading and rewriting a photo's EXIF block costs beside the least
// any program must spend on the same file:
//  1. ReadPhotoExif over a folder of camera photos, against opening each file
//     and reading only its header bytes (4 KiB first, then each segment up to
//     SOS exactly). Goal: within 1.2 times.
//  2. WritePhotoExif of a 24-megapixel photo, against a plain copy of the file
//     with fsync. Goal: within 1.5 times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/photo_folder_fixture.h"
#include "metadata/jpeg_file.h"
#include "tests/support/jpeg_fixture.h"
#include "platform/atomic_file.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The sample photos: the first argument, else the tests' data.
std::string g_samples;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ReadAll(const std::string& path) {
    std::string data;
    if (!platform::ReadWholeFile(path, data, std::size_t(1) << 30)) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return data;
}

void WriteAll(const std::string& path, const std::string& data) {
    if (!platform::WriteFileAtomically(path, data)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::vector<std::string> MakePhotoFolder(const std::string& folder, int count) {
    std::vector<std::string> sources;
    for (const char* set : {"cameras", "orientation"})
        for (const auto& entry : fs::directory_iterator(g_samples + "/" + set))
            sources.push_back(entry.path().string());
    std::sort(sources.begin(), sources.end());
    std::vector<std::string> photos;
    for (int i = 0; i < count; ++i) {
        std::string path = folder + "/photo_" + std::to_string(i) + ".jpg";
        fs::copy_file(sources[i % sources.size()], path);
        photos.push_back(path);
    }
    return photos;
}

void BenchmarkReads(const std::string& folder) {
    constexpr int kPhotos = 1000;
    auto photos = MakePhotoFolder(folder, kPhotos);
    std::vector<double> floor, ours;
    for (int round = 0; round < 7; ++round) {  // alternating, so both see the same cache and load
        auto start = Clock::now();
        for (const auto& path : photos)
            if (!bench::ReadHeaderBytes(path)) std::exit(1);
        floor.push_back(Seconds(start));
        start = Clock::now();
        for (const auto& path : photos) {
            metadata::ExifData exif;
            if (!metadata::ReadPhotoExif(path, exif)) std::exit(1);
        }
        ours.push_back(Seconds(start));
    }
    double f = Median(floor), o = Median(ours);
    std::printf("read  %d camera photos: header bytes only %.2f ms (%.1f us each), ReadPhotoExif %.2f ms "
                "(%.1f us each), ratio %.2f (goal 1.2)\n",
                kPhotos, f * 1e3, f * 1e6 / kPhotos, o * 1e3, o * 1e6 / kPhotos, o / f);
}

// A 6000 x 4000 photo: smooth colour with grain, so that it compresses like a
// real one, carrying a camera's EXIF block.
std::string MakeLargePhoto() {
    constexpr int kWidth = 6000, kHeight = 4000;
    std::mt19937 random(7);
    testing_support::JpegOptions options;
    options.quality = 92;
    options.fullChroma = false;
    std::string encoded = testing_support::MakeJpeg(
        kWidth, kHeight, testing_support::JpegKind::Colour,
        [&](int x, int y, std::uint8_t out[4]) {
            int grain = int(random() % 24);
            out[0] = static_cast<std::uint8_t>((x * 200 / kWidth + grain) & 0xFF);
            out[1] = static_cast<std::uint8_t>((y * 180 / kHeight + grain) & 0xFF);
            out[2] = static_cast<std::uint8_t>(((x + y) * 100 / (kWidth + kHeight) + 60 + grain) & 0xFF);
        },
        options);

    // SOI, the camera's APP1 segment, then the encoder's segments.
    std::string camera = ReadAll(g_samples + "/cameras/Canon_40D.jpg");
    std::size_t app1 = camera.find("\xFF\xE1");
    std::size_t length = std::size_t(static_cast<unsigned char>(camera[app1 + 2])) << 8 |
                         static_cast<unsigned char>(camera[app1 + 3]);
    return encoded.substr(0, 2) + camera.substr(app1, 2 + length) + encoded.substr(2);
}

// The floor of a rewrite: the same bytes copied through the same kind of
// temporary file, flushed to disk and renamed over the photo.
void PlainCopy(const std::string& path) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string temp = path + ".copy";
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::vector<char> buffer(1 << 20);
    ssize_t n;
    while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
        if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::exit(1);
    ::fsync(out);
    ::close(out);
    ::close(in);
    ::rename(temp.c_str(), path.c_str());
}

void BenchmarkWrite(const std::string& folder) {
    std::string photo = folder + "/large.jpg";
    WriteAll(photo, MakeLargePhoto());
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(photo, exif)) std::exit(1);
    exif.SetCaption("A caption written by the benchmark");
    exif.SetKeywords("Benchmark;Large");
    std::vector<double> floor, ours;
    for (int round = 0; round < 7; ++round) {
        auto start = Clock::now();
        PlainCopy(photo);
        floor.push_back(Seconds(start));
        start = Clock::now();
        if (!metadata::WritePhotoExif(photo, exif)) std::exit(1);
        ours.push_back(Seconds(start));
    }
    double f = Median(floor), o = Median(ours);
    std::printf("write 24-megapixel photo of %.1f MB: plain copy with fsync %.1f ms, WritePhotoExif %.1f ms, "
                "ratio %.2f (goal 1.5)\n",
                double(fs::file_size(photo)) / 1e6, f * 1e3, o * 1e3, o / f);
}

}  // namespace

int main(int argc, char** argv) {
    g_samples = argc > 1 ? argv[1] : std::string(VANTELO_TEST_DATA);
    std::string pattern = (fs::temp_directory_path() / "vantelo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    BenchmarkReads(pattern);
    BenchmarkWrite(pattern);
    fs::remove_all(pattern);
    return 0;
}
