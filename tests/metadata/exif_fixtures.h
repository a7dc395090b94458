#pragma once
// Small byte fixtures for the EXIF and JPEG tests: numbers in either byte
// order, directory entries, whole blocks and JPEG segments.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/exif_data.h"
#include "tests/support/temp_dir.h"

namespace exif_fixtures {

using namespace std::string_literals;
using namespace std::string_view_literals;

// An entry whose count follows from its value's size.
inline metadata::ExifEntry MakeEntry(std::uint16_t directory, std::uint16_t tag, int format, std::string value) {
    auto count = std::uint32_t(value.size() / metadata::FormatSize(format));
    return metadata::ExifEntry{directory, tag, format, count, std::move(value)};
}

inline std::string U16(std::uint32_t v, bool big = false) {
    char hi = char(v >> 8 & 0xFF), lo = char(v & 0xFF);
    return big ? std::string{hi, lo} : std::string{lo, hi};
}

inline std::string U32(std::uint32_t v, bool big = false) {
    return big ? U16(v >> 16, true) + U16(v & 0xFFFF, true) : U16(v & 0xFFFF) + U16(v >> 16);
}

// A 12-byte directory entry whose value field holds `field` (padded to 4).
inline std::string Entry(std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::string field,
                         bool big = false) {
    field.resize(4, '\0');
    return U16(tag, big) + U16(format, big) + U32(count, big) + field;
}

// An entry whose value lies at `offset` from the TIFF header.
inline std::string EntryAt(std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::uint32_t offset,
                           bool big = false) {
    return Entry(tag, format, count, U32(offset, big), big);
}

// "Exif\0\0", the TIFF header pointing at offset 8, then `tiff` from offset 8 on.
inline std::string Block(std::string_view tiff, bool big = false) {
    return "Exif\0\0"s + (big ? "MM" : "II") + U16(42, big) + U32(8, big) + std::string(tiff);
}

// A directory at offset 8 holding `entries` (each 12 bytes), a zero link, then `data`.
inline std::string Directory(const std::vector<std::string>& entries, std::string_view data = {},
                             bool big = false) {
    std::string out = U16(std::uint32_t(entries.size()), big);
    for (const auto& e : entries) out += e;
    return out + U32(0, big) + std::string(data);
}

// Offset from the TIFF header of the data following a directory of n entries at offset 8.
inline std::uint32_t DataAfter(std::size_t n) { return std::uint32_t(8 + 2 + 12 * n + 4); }

inline std::string Segment(int marker, std::string_view payload) {
    std::size_t length = payload.size() + 2;
    return std::string{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)} + std::string(payload);
}

// One header segment of a JPEG file as found in its bytes.
struct SegmentInfo {
    int marker;
    std::size_t offset;  // of the 0xFF
    std::string payload;
};

inline bool IsFrameMarker(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The segments up to and including the first SOS (a fixture walker for
// well-formed files only).
inline std::vector<SegmentInfo> HeaderSegments(std::string_view file) {
    std::vector<SegmentInfo> out;
    std::size_t at = 2;
    while (at + 4 <= file.size()) {
        int marker = static_cast<unsigned char>(file[at + 1]);
        std::size_t length = std::size_t(static_cast<unsigned char>(file[at + 2])) << 8 |
                             static_cast<unsigned char>(file[at + 3]);
        out.push_back({marker, at, std::string(file.substr(at + 4, length - 2))});
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return out;
}

// Offset of the first frame header's marker.
inline std::size_t FrameHeaderOffset(std::string_view file) {
    for (const auto& s : HeaderSegments(file))
        if (IsFrameMarker(s.marker)) return s.offset;
    return std::string_view::npos;
}

inline std::string ExifPayloadOf(std::string_view file) {
    for (const auto& s : HeaderSegments(file))
        if (s.marker == 0xE1 && s.payload.starts_with("Exif\0\0"sv)) return s.payload;
    return {};
}

// Lengths to cut a file to: around every segment boundary up to `end`, and
// every 97th byte between.
inline std::vector<std::size_t> CutLengths(std::string_view file, std::size_t end) {
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < end; cut += 97) cuts.push_back(cut);
    for (const auto& s : HeaderSegments(file))
        for (std::size_t near = s.offset > 2 ? s.offset - 2 : 0; near < s.offset + 6 && near < end; ++near)
            cuts.push_back(near);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// Every sample photo (cameras and orientation sets), relative to the test data folder.
inline std::vector<std::string> AllSamples() {
    std::vector<std::string> out;
    for (const char* folder : {"cameras", "orientation"})
        for (const auto& entry : std::filesystem::directory_iterator(testing_support::TestDataPath(folder)))
            out.push_back(std::string(folder) + "/" + entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace exif_fixtures
