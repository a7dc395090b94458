#include "metadata/exif_data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace metadata {

namespace {

using namespace std::string_view_literals;

// Writes the block into memory sized for it beforehand: a folder's first
// scan builds one block for every photo.
class BlockWriter {
public:
    BlockWriter(char* at, bool bigEndian) : m_at(at), m_bigEndian(bigEndian) {}

    void Put16(std::uint32_t value) {
        m_at[m_bigEndian ? 0 : 1] = static_cast<char>(value >> 8 & 0xFF);
        m_at[m_bigEndian ? 1 : 0] = static_cast<char>(value & 0xFF);
        m_at += 2;
    }
    void Put32(std::uint32_t value) {
        Put16(m_bigEndian ? value >> 16 : value & 0xFFFF);
        Put16(m_bigEndian ? value & 0xFFFF : value >> 16);
    }
    // The bytes held to exactly `size`: cut, or filled up with zeros.
    void PutBytes(std::string_view bytes, std::size_t size) {
        std::size_t copied = std::min(bytes.size(), size);
        std::memcpy(m_at, bytes.data(), copied);
        std::memset(m_at + copied, 0, size - copied);
        m_at += size;
    }
    char* At() const { return m_at; }

private:
    char* m_at;
    bool m_bigEndian;
};

std::string LongValue(std::uint32_t value, bool bigEndian) {
    std::string bytes(4, '\0');
    BlockWriter(bytes.data(), bigEndian).Put32(value);
    return bytes;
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
    std::vector<std::uint8_t> directoryOf(m_entries.size());
    for (std::size_t k = 0; k < m_entries.size(); ++k)
        directoryOf[k] = static_cast<std::uint8_t>(DirectoryIndex(m_entries[k].directory));
    std::string block(static_cast<std::size_t>(layout.blockSize), '\0');
    std::memcpy(block.data(), "Exif\0\0", 6);
    std::memcpy(block.data() + 6, bigEndian ? "MM" : "II", 2);
    BlockWriter out(block.data() + 8, bigEndian);
    out.Put16(42);
    out.Put32(8);

    for (std::uint8_t i = 0; i < kDirectoryCount; ++i) {
        out.Put16(layout.entries[i]);
        std::uint64_t dataOffset = layout.dataOffset[i];
        for (std::size_t k = 0; k < m_entries.size(); ++k) {
            if (directoryOf[k] != i) continue;
            ExifEntry& entry = m_entries[k];
            if (IsPointerTag(entry.tag))
                entry.value = LongValue(static_cast<std::uint32_t>(layout.directoryOffset[DirectoryIndex(entry.tag)]),
                                        bigEndian);
            out.Put16(entry.tag);
            out.Put16(static_cast<std::uint16_t>(entry.format));
            out.Put32(entry.count);
            std::uint64_t size = entry.ValueSize();
            if (size <= 4) {
                out.PutBytes(entry.value, 4);
            } else {
                out.Put32(static_cast<std::uint32_t>(dataOffset));
                dataOffset += size;
            }
        }
        out.Put32(0);  // no next directory: no IFD1, no thumbnail
        for (std::size_t k = 0; k < m_entries.size(); ++k) {
            std::uint64_t size = m_entries[k].ValueSize();
            if (directoryOf[k] == i && size > 4) out.PutBytes(m_entries[k].value, static_cast<std::size_t>(size));
        }
    }
    block.resize(static_cast<std::size_t>(out.At() - block.data()));
    return block;
}

}  // namespace metadata
