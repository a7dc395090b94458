#include "metadata/exif_data.h"

#include <optional>
#include <string>
#include <vector>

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

class DirectoryWalker {
public:
    DirectoryWalker(ExifData& exif, const ByteReader& block, ExifData::EntryFilter keep)
        : m_exif(exif), m_block(block), m_keep(keep), m_entryBudget(block.Size() / 12),
          m_valueBudget(block.Size() * kValueBytesPerBlockByte) {}

    bool WalkIfd0(std::uint64_t position) {
        FirstVisit(position);
        return Walk(kIfd0, position, 0);
    }

    std::size_t Found() const { return m_found; }

private:
    // False when the directory holds an entry of an unknown format.
    bool Walk(std::uint16_t directory, std::uint64_t position, int depth);

    // Each directory is walked once: a pointer back into one already walked
    // (a loop, or two pointers to the same place) is kept but not followed.
    bool FirstVisit(std::uint64_t position);
    // Entries cannot outnumber the 12-byte slots of the block, and the values
    // copied stay within a small multiple of its size. Counting them keeps a
    // small hostile block from making the parse allocate without bound.
    void Spend(std::uint64_t& budget, std::uint64_t amount);

    ExifData& m_exif;
    const ByteReader& m_block;
    ExifData::EntryFilter m_keep;
    std::size_t m_found = 0;
    std::vector<std::uint64_t> m_visited;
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
    if (amount > budget) throw JpegError(kOutOfRangePointer);
    budget -= amount;
}

bool DirectoryWalker::Walk(std::uint16_t directory, std::uint64_t position, int depth) {
    std::uint16_t count = m_block.U16(position);
    for (std::uint64_t at = position + 2; count > 0; --count, at += 12) {
        Spend(m_entryBudget, 1);
        std::uint16_t tag = m_block.U16(at);
        std::uint16_t format = m_block.U16(at + 2);
        std::uint32_t values = m_block.U32(at + 4);
        if (FormatSize(format) == 0) {
            m_exif.lastError = "Invalid format: " + std::to_string(format);
            return false;
        }
        std::uint64_t size = std::uint64_t(FormatSize(format)) * values;
        std::uint64_t valueAt = at + 8;
        std::optional<std::uint32_t> offset;
        if (size > 4) {
            offset = m_block.U32(at + 8);
            valueAt = kTiffStart + *offset;
            Spend(m_valueBudget, size);
        }
        std::string_view value = m_block.Bytes(valueAt, size);
        if (IsAdobeNote(value)) continue;
        ++m_found;
        if (m_keep == nullptr || m_keep(directory, tag)) {
            // Only the maker note is bound to its place (see BuildBlock).
            if (directory != kExifIfd || tag != kTagMakerNote) offset.reset();
            m_exif.Append(ExifEntry{directory, tag, format, values, std::string(value), offset});
        }

        if (IsPointerTag(tag)) {
            std::uint64_t target = kTiffStart + m_block.U32(valueAt);
            // The sub-directory's own result does not matter to this one.
            if (depth < kMaxDepth && FirstVisit(target)) Walk(tag, target, depth + 1);
        }
    }
    // The link to a next directory (IFD1, the thumbnail) is not followed.
    return true;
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
    if (order == "II") bigEndian = false;
    else if (order == "MM") bigEndian = true;
    else return reject("Invalid byte ordering marker");

    ByteReader reader(block, bigEndian);
    if (reader.U16(8) != 42) return reject("Invalid header marker (A)");
    std::uint64_t ifd0 = kTiffStart + reader.U32(10);
    DirectoryWalker walker(*this, reader, keep);
    try {
        bool accepted = walker.WalkIfd0(ifd0);
        if (found) *found = walker.Found();
        return accepted;
    } catch (const JpegError&) {
        if (found) *found = walker.Found();
        throw;
    }
}

}  // namespace metadata
