#include "metadata/exif_data.h"

#include <array>
#include <string>

namespace metadata {

namespace {

using namespace std::string_view_literals;

void Put16(std::string& out, std::uint32_t value, bool bigEndian) {
    char hi = static_cast<char>(value >> 8 & 0xFF), lo = static_cast<char>(value & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

void Put32(std::string& out, std::uint32_t value, bool bigEndian) {
    Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

// Where each of the four directories and its out-of-line values go,
// counted from the TIFF header.
struct Layout {
    std::array<std::uint32_t, kDirectoryCount> entries{};
    std::array<std::uint64_t, kDirectoryCount> directoryOffset{};
    std::array<std::uint64_t, kDirectoryCount> dataOffset{};
    std::uint64_t blockSize = 0;
};

Layout LayOut(const std::vector<ExifEntry>& list) {
    Layout layout;
    std::array<std::uint64_t, kDirectoryCount> data{};
    for (const ExifEntry& entry : list) {
        int index = DirectoryIndex(entry.directory);
        if (index < 0) continue;
        ++layout.entries[index];
        if (entry.ValueSize() > 4) data[index] += entry.ValueSize();
    }
    std::uint64_t at = 8;
    for (int i = 0; i < kDirectoryCount; ++i) {
        layout.directoryOffset[i] = at;
        at += 12 * std::uint64_t(layout.entries[i]) + 6;
        layout.dataOffset[i] = at;
        at += data[i];
    }
    layout.blockSize = at + 6;
    return layout;
}

// The stored bytes, held to exactly the size the entry's count declares.
std::string_view ValueBytes(const ExifEntry& entry, std::string& padded) {
    if (entry.value.size() == entry.ValueSize()) return entry.value;
    padded = entry.value;
    padded.resize(entry.ValueSize());
    return padded;
}

}  // namespace

std::string ExifData::BuildBlock() {
    Normalize();

    // A sub-directory with entries needs a pointer; a missing one goes to IFD0.
    std::array<bool, kDirectoryCount> present{true}, pointedTo{true};
    for (const ExifEntry& entry : m_entries) {
        if (int index = DirectoryIndex(entry.directory); index >= 0) present[index] = true;
        if (IsPointerTag(entry.tag)) pointedTo[DirectoryIndex(entry.tag)] = true;
    }
    for (std::uint16_t pointer : {kExifIfd, kGpsIfd, kInteropIfd}) {
        int index = DirectoryIndex(pointer);
        if (present[index] && !pointedTo[index]) Append(ExifEntry{kIfd0, pointer, kLong, 1, std::string(4, '\0')});
    }
    // Pointers are single LONGs before the layout is measured; their values
    // are filled in below, once the offsets are known.
    for (ExifEntry& entry : m_entries) {
        if (!IsPointerTag(entry.tag)) continue;
        entry.format = kLong;
        entry.count = 1;
        entry.value.resize(4);
    }

    Layout layout = LayOut(m_entries);
    std::string block;
    block.reserve(static_cast<std::size_t>(layout.blockSize));
    block += "Exif\0\0"sv;
    block += bigEndian ? "MM" : "II";
    Put16(block, 42, bigEndian);
    Put32(block, 8, bigEndian);

    std::string padded;
    for (int i = 0; i < kDirectoryCount; ++i) {
        Put16(block, layout.entries[i], bigEndian);
        std::uint64_t dataOffset = layout.dataOffset[i];
        for (ExifEntry& entry : m_entries) {
            if (DirectoryIndex(entry.directory) != i) continue;
            if (IsPointerTag(entry.tag)) {
                entry.value.clear();
                Put32(entry.value, static_cast<std::uint32_t>(layout.directoryOffset[DirectoryIndex(entry.tag)]),
                      bigEndian);
            }
            Put16(block, entry.tag, bigEndian);
            Put16(block, static_cast<std::uint16_t>(entry.format), bigEndian);
            Put32(block, entry.count, bigEndian);
            if (entry.ValueSize() <= 4) {
                std::string_view value = ValueBytes(entry, padded);
                block += value;
                block.append(4 - value.size(), '\0');
            } else {
                Put32(block, static_cast<std::uint32_t>(dataOffset), bigEndian);
                dataOffset += entry.ValueSize();
            }
        }
        Put32(block, 0, bigEndian);  // no next directory: no IFD1, no thumbnail
        for (const ExifEntry& entry : m_entries)
            if (DirectoryIndex(entry.directory) == i && entry.ValueSize() > 4) block += ValueBytes(entry, padded);
    }
    return block;
}

}  // namespace metadata
