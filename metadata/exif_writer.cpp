#include "metadata/exif_data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/diagnostics.h"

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

// Offsets inside the block count from the TIFF header, after "Exif\0\0";
// the header itself takes the first 8 bytes.
constexpr std::uint64_t kTiffStart = 6;
constexpr std::uint64_t kFirstOffset = 8;

// A part of the block that is placed whole: one directory's table (its
// count, entries and next-directory link) or one value too large for its
// entry's 4-byte field.
struct Piece {
    std::uint64_t size = 0;
    int directory = -1;     // the table of this directory index; -1 for a value
    std::size_t entry = 0;  // for a value: the entry it belongs to
};

// Where the pieces go, counted from the TIFF header.
struct Layout {
    std::array<std::uint32_t, kDirectoryCount> entries{};
    std::array<std::uint64_t, kDirectoryCount> directoryOffset{};
    std::vector<std::uint64_t> valueOffset;  // by entry, for values above 4 bytes
    std::uint64_t end = kFirstOffset;        // past the last piece
    std::optional<std::size_t> makerNote;    // the entry kept where it stood

    void Place(const Piece& piece, std::uint64_t at) {
        if (piece.directory >= 0) directoryOffset[piece.directory] = at;
        else valueOffset[piece.entry] = at;
    }
};

// TIFF wants every value to start on a word boundary.
std::uint64_t Even(std::uint64_t size) { return size + size % 2; }

// The pieces in their usual order: directories by index, each table followed
// by that directory's large values in list order. All four tables are there,
// empty ones included.
std::vector<Piece> Pieces(const std::vector<ExifEntry>& list, const std::vector<int>& directoryOf,
                          const Layout& layout) {
    std::vector<Piece> pieces;
    for (int i = 0; i < kDirectoryCount; ++i) {
        pieces.push_back(Piece{12 * std::uint64_t(layout.entries[i]) + 6, i});
        for (std::size_t k = 0; k < list.size(); ++k)
            if (directoryOf[k] == i && list[k].ValueSize() > 4)
                pieces.push_back(Piece{Even(list[k].ValueSize()), -1, k});
    }
    return pieces;
}

// The usual layout: everything back to back after the TIFF header.
void LayOutInOrder(const std::vector<Piece>& pieces, Layout& layout) {
    std::uint64_t at = kFirstOffset;
    for (const Piece& piece : pieces) {
        layout.Place(piece, at);
        at += piece.size;
    }
    layout.end = at;
}

// The maker note, many of whose inner offsets count from the TIFF header,
// reads right only where the camera put it. It goes back there; the other
// pieces keep their usual order and fill the space before it as far as each
// fits, the rest follows it (so IFD0 itself may come after the maker note).
// False when the block would then be too large for a segment, or the maker
// note stood where the TIFF header is now.
bool LayOutAroundMakerNote(const std::vector<Piece>& pieces, std::size_t makerNote, std::uint64_t offset,
                           std::uint64_t makerNoteSize, Layout& layout) {
    if (offset < kFirstOffset) return false;
    std::uint64_t before = kFirstOffset;
    std::uint64_t after = Even(offset + makerNoteSize);
    for (const Piece& piece : pieces) {
        if (piece.directory < 0 && piece.entry == makerNote) {
            layout.Place(piece, offset);
            continue;
        }
        std::uint64_t& at = before + piece.size <= offset ? before : after;
        layout.Place(piece, at);
        at += piece.size;
    }
    layout.end = after;
    return kTiffStart + layout.end <= kMaxBlockSize;
}

// The maker note whose place is to be kept: the first one of the EXIF
// directory that was read from a block and stood outside its entry there.
std::optional<std::size_t> KeptMakerNote(const std::vector<ExifEntry>& list) {
    for (std::size_t k = 0; k < list.size(); ++k) {
        const ExifEntry& entry = list[k];
        if (entry.directory == kExifIfd && entry.tag == kTagMakerNote && entry.sourceOffset && entry.ValueSize() > 4)
            return k;
    }
    return std::nullopt;
}

// `tailSize`: bytes that follow the maker note where it stays.
Layout LayOut(const std::vector<ExifEntry>& list, const std::vector<int>& directoryOf, std::size_t tailSize) {
    Layout layout;
    layout.valueOffset.resize(list.size());
    for (int index : directoryOf)
        if (index >= 0) ++layout.entries[index];
    std::vector<Piece> pieces = Pieces(list, directoryOf, layout);

    std::optional<std::size_t> makerNote = KeptMakerNote(list);
    if (!makerNote) {
        LayOutInOrder(pieces, layout);
        return layout;
    }
    std::uint32_t offset = *list[*makerNote].sourceOffset;
    std::uint64_t reach = list[*makerNote].ValueSize() + tailSize;
    if (LayOutAroundMakerNote(pieces, *makerNote, offset, reach, layout)) {
        layout.makerNote = makerNote;
        return layout;
    }
    // Its inner offsets no longer lead to its data; still better than a
    // block that cannot be written at all.
    platform::DiagnosticOutput("EXIF maker note moved from offset " + std::to_string(offset) +
                               ": the block does not fit around it\n");
    LayOutInOrder(pieces, layout);
    return layout;
}

// A sub-directory with entries needs a pointer; a missing one goes to IFD0.
void CompletePointers(std::vector<ExifEntry>& list) {
    std::array<bool, kDirectoryCount> present{true}, pointedTo{true};
    for (const ExifEntry& entry : list) {
        if (int index = DirectoryIndex(entry.directory); index >= 0) present[index] = true;
        if (IsPointerTag(entry.tag)) pointedTo[DirectoryIndex(entry.tag)] = true;
    }
    for (std::uint16_t pointer : {kExifIfd, kGpsIfd, kInteropIfd}) {
        int index = DirectoryIndex(pointer);
        if (present[index] && !pointedTo[index])
            list.push_back(ExifEntry{kIfd0, pointer, kLong, 1, std::string(4, '\0')});
    }
    // Pointers are single LONGs before the layout is measured; their values
    // are filled in once the offsets are known.
    for (ExifEntry& entry : list) {
        if (!IsPointerTag(entry.tag)) continue;
        entry.format = kLong;
        entry.count = 1;
        entry.value.resize(4);
    }
}

// The entries in the order a parse of the built block gives them back: each
// directory's by tag, a sub-directory's right after the pointer to it.
void PutInBlockOrder(std::vector<ExifEntry>& list) {
    std::array<std::vector<ExifEntry>, kDirectoryCount> byDirectory;
    std::vector<ExifEntry> others;  // of no directory the block holds
    for (ExifEntry& entry : list) {
        int index = DirectoryIndex(entry.directory);
        (index >= 0 ? byDirectory[index] : others).push_back(std::move(entry));
    }
    for (auto& entries : byDirectory)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
    list.clear();
    std::array<bool, kDirectoryCount> placed{};
    auto place = [&](auto& self, int index) -> void {
        placed[index] = true;
        for (ExifEntry& entry : byDirectory[index]) {
            list.push_back(std::move(entry));
            const ExifEntry& put = list.back();
            if (IsPointerTag(put.tag) && !placed[DirectoryIndex(put.tag)]) self(self, DirectoryIndex(put.tag));
        }
    };
    for (int i = 0; i < kDirectoryCount; ++i)
        if (!placed[i]) place(place, i);
    for (ExifEntry& entry : others) list.push_back(std::move(entry));
}

// One directory's table at `at`: the count, the entries in list order, and
// the link to the next directory. Pointer entries take the offsets of their
// directories; other values larger than 4 bytes, the offsets `valueAt` gives.
template <typename ValueAt>
void WriteTable(char* tiff, std::uint64_t at, std::vector<ExifEntry*> entries, std::uint32_t link,
                const std::array<std::uint64_t, kDirectoryCount>& directoryOffset, ValueAt valueAt, bool bigEndian) {
    BlockWriter out(tiff + at, bigEndian);
    out.Put16(static_cast<std::uint32_t>(entries.size()));
    for (ExifEntry* entry : entries) {
        if (IsPointerTag(entry->tag))
            entry->value = LongValue(static_cast<std::uint32_t>(directoryOffset[DirectoryIndex(entry->tag)]),
                                     bigEndian);
        out.Put16(entry->tag);
        out.Put16(static_cast<std::uint16_t>(entry->format));
        out.Put32(entry->count);
        if (entry->ValueSize() <= 4) out.PutBytes(entry->value, 4);
        else out.Put32(static_cast<std::uint32_t>(valueAt(*entry)));
    }
    out.Put32(link);
}

constexpr std::uint16_t kTagThumbnailOffset = 0x0201;

// IFD1, its values and its image, back to back from `at`.
struct ThumbnailLayout {
    std::uint64_t table = 0;
    std::vector<std::uint64_t> valueOffset;
    std::uint64_t image = 0;
    std::uint64_t end = 0;
};

ThumbnailLayout LayOutThumbnail(const Thumbnail& thumbnail, std::uint64_t at) {
    ThumbnailLayout layout;
    layout.table = at;
    at += 12 * thumbnail.entries.size() + 6;
    for (const ExifEntry& entry : thumbnail.entries) {
        layout.valueOffset.push_back(at);
        if (entry.ValueSize() > 4) at += Even(entry.ValueSize());
    }
    layout.image = at;
    layout.end = at + thumbnail.image.size();
    return layout;
}

void WriteThumbnail(char* tiff, Thumbnail& thumbnail, const ThumbnailLayout& layout, bool bigEndian) {
    std::vector<ExifEntry*> entries;
    for (std::size_t k = 0; k < thumbnail.entries.size(); ++k) {
        ExifEntry& entry = thumbnail.entries[k];
        if (entry.tag == kTagThumbnailOffset) {
            std::string value(entry.value.size(), '\0');
            BlockWriter number(value.data(), bigEndian);
            if (entry.format == kShort) number.Put16(static_cast<std::uint32_t>(layout.image));
            else number.Put32(static_cast<std::uint32_t>(layout.image));
            entry.value = value;
        }
        entries.push_back(&entry);
        if (entry.ValueSize() > 4)
            BlockWriter(tiff + layout.valueOffset[k], bigEndian).PutBytes(entry.value, entry.ValueSize());
    }
    auto valueAt = [&](const ExifEntry& entry) { return layout.valueOffset[&entry - thumbnail.entries.data()]; };
    WriteTable(tiff, layout.table, entries, 0, {}, valueAt, bigEndian);
    std::memcpy(tiff + layout.image, thumbnail.image.data(), thumbnail.image.size());
}

}  // namespace

std::string ExifData::BuildBlock(bool withThumbnail) {
    Normalize();
    CompletePointers(m_entries);
    PutInBlockOrder(m_entries);
    std::stable_sort(thumbnail.entries.begin(), thumbnail.entries.end(),
                     [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });

    std::vector<int> directoryOf(m_entries.size());
    for (std::size_t k = 0; k < m_entries.size(); ++k) directoryOf[k] = DirectoryIndex(m_entries[k].directory);
    Layout layout = LayOut(m_entries, directoryOf, makerNoteTail.size());
    ThumbnailLayout small = LayOutThumbnail(thumbnail, Even(layout.end));
    bool withSmall = withThumbnail && !thumbnail.IsEmpty();
    if (withSmall && kTiffStart + small.end > kMaxBlockSize) {
        platform::DiagnosticOutput("EXIF thumbnail left out: the block does not fit a segment with it\n");
        withSmall = false;
    }

    // Gaps left before a maker note stay zero.
    std::string block(static_cast<std::size_t>(kTiffStart + (withSmall ? small.end : layout.end)), '\0');
    std::memcpy(block.data(), "Exif\0\0", 6);
    std::memcpy(block.data() + 6, bigEndian ? "MM" : "II", 2);
    char* tiff = block.data() + kTiffStart;
    BlockWriter header(tiff + 2, bigEndian);
    header.Put16(42);
    header.Put32(static_cast<std::uint32_t>(layout.directoryOffset[0]));

    auto valueAt = [&](const ExifEntry& entry) { return layout.valueOffset[&entry - m_entries.data()]; };
    for (int i = 0; i < kDirectoryCount; ++i) {
        std::vector<ExifEntry*> entries;
        for (std::size_t k = 0; k < m_entries.size(); ++k)
            if (directoryOf[k] == i) entries.push_back(&m_entries[k]);
        std::uint32_t link = i == 0 && withSmall ? static_cast<std::uint32_t>(small.table) : 0;
        WriteTable(tiff, layout.directoryOffset[i], entries, link, layout.directoryOffset, valueAt, bigEndian);
    }
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        auto size = static_cast<std::size_t>(m_entries[k].ValueSize());
        if (directoryOf[k] >= 0 && size > 4)
            BlockWriter(tiff + layout.valueOffset[k], bigEndian).PutBytes(m_entries[k].value, size);
    }
    if (layout.makerNote) {
        std::uint64_t end = layout.valueOffset[*layout.makerNote] + m_entries[*layout.makerNote].ValueSize();
        std::memcpy(tiff + end, makerNoteTail.data(), makerNoteTail.size());
    }
    if (withSmall) WriteThumbnail(tiff, thumbnail, small, bigEndian);
    return block;
}

}  // namespace metadata
