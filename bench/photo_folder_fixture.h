#pragma once
// What the folder benchmarks share: a timer, the median, folders of camera
// photos built from the samples, the floor of a header read, and evicting
// the page cache.
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"

namespace bench {

inline double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Samples whose blocks are already in their current form: a photo queued for
// rewriting is read again on every scan until the repair step has run, which
// is not what a re-scan of an unchanged folder measures.
inline std::vector<std::string> UsableSamples(const std::string& folder) {
    std::vector<std::string> samples;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        metadata::ExifData exif;
        std::string path = entry.path().string();
        if (!metadata::ReadPhotoExif(path, exif) || exif.IsEmpty()) continue;
        if (exif.Normalize()) {
            std::printf("  (left out: %s, its fields sit in older places)\n", entry.path().filename().c_str());
            continue;
        }
        samples.push_back(path);
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// IMG_00001.JPG and on, the photos' bytes taken in turn.
inline void BuildFolder(const std::string& folder, const std::vector<std::string>& photos, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        platform::WriteFileAtomically(folder + name, photos[i % photos.size()]);
    }
}

// The samples, each followed by a copy with keywords and a caption a search
// looks for and by itself again: a third of a folder built from them matches.
inline std::vector<std::string> CaptionedVariants(const std::string& samples, const std::string& scratch) {
    std::vector<std::string> photos;
    for (const std::string& sample : UsableSamples(samples)) {
        std::string bytes = ReadBytes(sample);
        photos.push_back(bytes);
        platform::WriteFileAtomically(scratch, bytes);
        metadata::ExifData exif;
        metadata::ReadPhotoExif(scratch, exif);
        exif.SetKeywords("Beach;dunes;Sea");
        exif.SetCaption("\u00C9vening at the shore");
        metadata::WritePhotoExif(scratch, exif);
        photos.push_back(ReadBytes(scratch));
        photos.push_back(bytes);
    }
    std::filesystem::remove(scratch);
    return photos;
}

// The floor of a metadata read: the header bytes and nothing else.
inline bool ReadHeaderBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<unsigned char> buffer(4096);
    std::size_t have = static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fd, buffer.data(), 4096)));
    auto need = [&](std::size_t size) {
        if (size <= have) return true;
        buffer.resize(std::max(buffer.size(), size));
        ssize_t n = ::read(fd, buffer.data() + have, size - have);
        if (n > 0) have += static_cast<std::size_t>(n);
        return size <= have;
    };
    std::size_t at = 2;
    bool ok = false;
    while (need(at + 4)) {
        int marker = buffer[at + 1];
        if (marker == 0xDA) {
            ok = true;
            break;
        }
        std::size_t length = std::size_t(buffer[at + 2]) << 8 | buffer[at + 3];
        if (!need(at + 2 + length)) break;
        at += 2 + length;
    }
    ::close(fd);
    return ok;
}

// Drops the page cache, for a cold measurement; false when this process may not.
inline bool EvictPageCache() {
    sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (!drop) return false;
    drop << "1\n";
    drop.flush();
    return static_cast<bool>(drop);
}

}  // namespace bench
