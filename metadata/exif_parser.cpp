#include "metadata/exif_data.h"

#include <optional>
#include <string>
#include <vector>

#include "metadata/byte_order.h"
#include "metadata/byte_reader.h"

namespace metadata {

namespace {

using namespace std::string_view_literals;

// Offsets inside the block count from the TIFF header, after "Exif\0\0".
constexpr std::uint64_t kTiffStart = 6;
// Real blocks nest IFD0 -> EXIF -> interoperability; a deeper chain of
// pointers is kept as entries but not followed.
constexpr int kMaxDepth = 4;
// Entries may share one out-of-line value (a writer that stores equal
// rationals once), so the values copied can add up to more than the block
// holds; a sound block never needs more than a few times its size.
constexpr std::uint64_t kValueBytesPerBlockByte = 16;

constexpr std::string_view kAdobeNote = "File written by Adobe"sv;
constexpr std::string_view kAdobeComment = "ASCII\0\0\0File written by Adobe"sv;

// An image editor's note in place of the camera's value; it is not kept.
bool IsAdobeNote(std::string_view value) {
    return value.starts_with(kAdobeComment) || value.starts_with(kAdobeNote);
}

std::uint32_t NumberOf(const ExifEntry& entry, bool bigEndian) {
    ByteReader value(entry.value, bigEndian);
    return entry.format == kShort ? value.U16(0) : value.U32(0);
}

const ExifEntry* FindIn(const std::vector<ExifEntry>& entries, std::uint16_t tag) {
    for (const ExifEntry& entry : entries)
        if (entry.tag == tag && entry.count == 1 && (entry.format == kShort || entry.format == kLong))
            return &entry;
    return nullptr;
}

constexpr std::uint16_t kTagThumbnailOffset = 0x0201;
constexpr std::uint16_t kTagThumbnailLength = 0x0202;
constexpr std::uint16_t kTagStripOffsets = 0x0111;
constexpr std::uint16_t kTagTileOffsets = 0x0144;

// A thumbnail kept only when it can be moved whole: a JPEG image named by
// offset and length, not strips or tiles scattered through the block.
// `imageAt` receives where its image starts in the block.
Thumbnail MakeThumbnail(const ExifData& ifd1, const ByteReader& block, std::uint64_t& imageAt) {
    Thumbnail thumbnail;
    for (const ExifEntry& entry : ifd1.Entries()) {
        if (entry.tag == kTagStripOffsets || entry.tag == kTagTileOffsets) return {};
        if (!IsPointerTag(entry.tag)) thumbnail.entries.push_back(entry);
    }
    const ExifEntry* offset = FindIn(thumbnail.entries, kTagThumbnailOffset);
    const ExifEntry* length = FindIn(thumbnail.entries, kTagThumbnailLength);
    if (!offset && !length) return thumbnail;
    if (!offset || !length) return {};
    imageAt = kTiffStart + NumberOf(*offset, ifd1.bigEndian);
    thumbnail.image = std::string(block.Bytes(imageAt, NumberOf(*length, ifd1.bigEndian)));
    return thumbnail;
}

// A hostile block that would make the parse allocate without bound ends the
// whole parse; damage to one directory or value only loses that part.
struct BudgetSpent {};

class DirectoryWalker {
public:
    DirectoryWalker(ExifData& exif, const ByteReader& block, ExifData::EntryFilter keep)
        : m_exif(exif), m_block(block), m_keep(keep), m_entryBudget(block.Size() / 12),
          m_valueBudget(block.Size() * kValueBytesPerBlockByte) {}

    // IFD0 and, for a whole parse, the thumbnail directory it links to.
    void WalkIfd0(std::uint64_t position);

    std::size_t Found() const { return m_found; }
    // After a whole parse: what stood between the maker note's end and the
    // next part of the block.
    void KeepMakerNoteTail(std::size_t firstEntry);

private:
    // Returns where the directory's link to the next one stands, or nothing
    // when its table is cut short.
    std::optional<std::uint64_t> Walk(std::uint16_t directory, std::uint64_t position, int depth);
    void TakeEntry(std::uint16_t directory, std::uint64_t at, int depth);
    void WalkSubDirectory(std::uint16_t pointer, std::string_view value, int depth);
    void ReadThumbnail(std::uint64_t link);

    // Each directory is walked once: a pointer back into one already walked
    // (a loop, or two pointers to the same place) is kept but not followed.
    bool FirstVisit(std::uint64_t position);
    // Entries cannot outnumber the 12-byte slots of the block, and the values
    // copied stay within a small multiple of its size. Counting them keeps a
    // small hostile block from making the parse allocate without bound.
    void Spend(std::uint64_t& budget, std::uint64_t amount);
    void Damaged(const std::string& what) { m_exif.lastError = what; }

    ExifData& m_exif;
    const ByteReader& m_block;
    ExifData::EntryFilter m_keep;
    std::size_t m_found = 0;
    std::vector<std::uint64_t> m_visited;
    std::vector<std::uint64_t> m_valueStarts;  // of values outside their entries
    std::uint64_t m_entryBudget;
    std::uint64_t m_valueBudget;
};

bool DirectoryWalker::FirstVisit(std::uint64_t position) {
    for (std::uint64_t seen : m_visited)
        if (seen == position) return false;
    m_visited.push_back(position);
    return true;
}

void DirectoryWalker::Spend(std::uint64_t& budget, std::uint64_t amount) {
    if (amount > budget) throw BudgetSpent{};
    budget -= amount;
}

void DirectoryWalker::WalkIfd0(std::uint64_t position) {
    FirstVisit(position);
    std::optional<std::uint64_t> link = Walk(kIfd0, position, 0);
    if (link && m_keep == nullptr) ReadThumbnail(*link);
}

std::optional<std::uint64_t> DirectoryWalker::Walk(std::uint16_t directory, std::uint64_t position, int depth) {
    std::uint16_t count = m_block.U16(position);
    std::uint64_t at = position + 2;
    for (; count > 0; --count, at += 12) {
        Spend(m_entryBudget, 1);
        try {
            TakeEntry(directory, at, depth);
        } catch (const JpegError&) {
            // The table itself runs past the block: what was read stays.
            if (at + 12 > m_block.Size()) {
                Damaged("Directory cut short");
                return std::nullopt;
            }
            Damaged("Value out of range");  // this entry alone is lost
        }
    }
    return at;
}

void DirectoryWalker::TakeEntry(std::uint16_t directory, std::uint64_t at, int depth) {
    std::uint16_t tag = m_block.U16(at);
    std::uint16_t format = m_block.U16(at + 2);
    std::uint32_t values = m_block.U32(at + 4);
    std::uint64_t size = 4;
    std::uint64_t valueAt = at + 8;
    std::optional<std::uint32_t> offset;
    if (FormatSize(format) == 0) {
        // A type this reader does not know: its size is unknown too, so the
        // value field is kept as it stands.
        m_exif.lastError = "Invalid format: " + std::to_string(format);
    } else if (size = std::uint64_t(FormatSize(format)) * values; size > 4) {
        offset = m_block.U32(at + 8);
        valueAt = kTiffStart + *offset;
        Spend(m_valueBudget, size);
        m_valueStarts.push_back(valueAt);
    }
    std::string_view value = m_block.Bytes(valueAt, size);
    if (IsAdobeNote(value)) return;
    ++m_found;
    if (m_keep == nullptr || m_keep(directory, tag)) {
        // Only the maker note is bound to its place (see BuildBlock).
        if (directory != kExifIfd || tag != kTagMakerNote) offset.reset();
        m_exif.Append(ExifEntry{directory, tag, format, values, std::string(value), offset});
    }
    if (IsPointerTag(tag) && FormatSize(format) == 4) WalkSubDirectory(tag, value, depth);
}

void DirectoryWalker::WalkSubDirectory(std::uint16_t pointer, std::string_view value, int depth) {
    std::uint64_t target = kTiffStart + ByteReader(value, m_block.BigEndian()).U32(0);
    if (depth >= kMaxDepth || !FirstVisit(target)) return;
    // A damaged pointer loses its own directory, never the one holding it.
    try {
        Walk(pointer, target, depth + 1);
    } catch (const JpegError&) {
        Damaged("Directory out of range");
    }
}

// IFD1 and the image it names are kept beside the entries; a thumbnail that
// cannot be read whole is left out, the rest of the block is not affected.
void DirectoryWalker::ReadThumbnail(std::uint64_t link) {
    try {
        std::uint32_t offset = m_block.U32(link);
        if (offset == 0 || !FirstVisit(kTiffStart + offset)) return;
        ExifData ifd1;
        ifd1.bigEndian = m_block.BigEndian();
        DirectoryWalker walker(ifd1, m_block, nullptr);
        walker.m_entryBudget = m_entryBudget;
        walker.m_valueBudget = m_valueBudget;
        walker.m_visited = m_visited;
        if (!walker.Walk(kIfd1, kTiffStart + offset, kMaxDepth)) return;
        if (!m_exif.thumbnail.IsEmpty()) return;  // a second block's adds nothing
        std::uint64_t imageAt = 0;
        m_exif.thumbnail = MakeThumbnail(ifd1, m_block, imageAt);
        m_valueStarts.insert(m_valueStarts.end(), walker.m_valueStarts.begin(), walker.m_valueStarts.end());
        if (imageAt != 0) m_valueStarts.push_back(imageAt);
    } catch (const JpegError&) {
        Damaged("Thumbnail out of range");
    }
}

void DirectoryWalker::KeepMakerNoteTail(std::size_t firstEntry) {
    const auto& entries = m_exif.Entries();
    for (std::size_t k = firstEntry; k < entries.size(); ++k) {
        const ExifEntry& note = entries[k];
        if (!note.sourceOffset) continue;
        std::uint64_t end = kTiffStart + *note.sourceOffset + note.value.size();
        std::uint64_t next = m_block.Size();
        for (std::uint64_t start : m_visited)
            if (start >= end && start < next) next = start;
        for (std::uint64_t start : m_valueStarts)
            if (start >= end && start < next) next = start;
        std::string_view tail = m_block.Bytes(end, next - end);
        // Zeros that only fill the segment up to its end are no values.
        if (next == m_block.Size()) tail = tail.substr(0, tail.find_last_not_of('\0') + 1);
        m_exif.makerNoteTail = std::string(tail);
        return;
    }
}

}  // namespace

bool ExifData::Parse(std::string_view block) { return ParseSome(block, nullptr, nullptr); }

bool ExifData::ParseSome(std::string_view block, EntryFilter keep, std::size_t* found) {
    if (found) *found = 0;
    auto reject = [&](const char* reason) {
        lastError = reason;
        return false;
    };
    if (!block.starts_with("Exif\0\0"sv)) return reject("Invalid header");
    std::string_view order = block.substr(6, 2);
    if (order != "II" && order != "MM") return reject("Invalid byte ordering marker");
    bool blockBigEndian = order == "MM";
    // Data that holds entries keeps their order: a block of the other order
    // joins them with its numbers turned, as they are read (also when the
    // walk ends in an error), so that every value stays in one order.
    if (m_entries.empty() && thumbnail.IsEmpty()) bigEndian = blockBigEndian;
    std::size_t firstEntry = m_entries.size();
    bool hadThumbnail = !thumbnail.IsEmpty();
    auto turnToOrderHeld = [&] {
        if (blockBigEndian == bigEndian) return;
        for (std::size_t k = firstEntry; k < m_entries.size(); ++k) SwapByteOrder(m_entries[k]);
        if (!hadThumbnail)
            for (ExifEntry& entry : thumbnail.entries) SwapByteOrder(entry);
    };

    ByteReader reader(block, blockBigEndian);
    if (reader.U16(8) != 42) return reject("Invalid header marker (A)");
    std::uint64_t ifd0 = kTiffStart + reader.U32(10);
    DirectoryWalker walker(*this, reader, keep);
    try {
        walker.WalkIfd0(ifd0);
        if (found) *found = walker.Found();
    } catch (const JpegError&) {
        if (found) *found = walker.Found();
        turnToOrderHeld();
        throw;
    } catch (const BudgetSpent&) {
        if (found) *found = walker.Found();
        turnToOrderHeld();
        throw JpegError(kOutOfRangePointer);
    }
    turnToOrderHeld();
    if (keep == nullptr && makerNoteTail.empty()) walker.KeepMakerNoteTail(firstEntry);
    return true;
}

}  // namespace metadata
