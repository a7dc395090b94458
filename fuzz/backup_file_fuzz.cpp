// The backup file's loader, and what the repair then does with each record:
// its block parsed, its text fields read, and the record written out again.
// Besides, a block that parses builds again into one that reads the same,
// and an entry holding two blocks (of one byte order or of two, made from
// the blocks read) merges into one that reads as the two blocks read alone.
#include <optional>
#include <vector>

#include "backup/backup_text.h"
#include "backup/hex_text.h"
#include "fuzz/fuzz_input.h"
#include "metadata/byte_reader.h"
#include "metadata/exif_data.h"
#include "metadata/exif_tags.h"
#include "metadata/jpeg_error.h"

namespace {

using metadata::ExifData;
using metadata::ExifEntry;
using namespace std::string_view_literals;

// The merge checks pair up this many records at most, to keep each run short.
constexpr std::size_t kMergedRecords = 16;

// A block that parses whole: accepted, not raising, with entries.
std::optional<ExifData> ParseWhole(std::string_view block) {
    ExifData exif;
    try {
        if (!exif.Parse(block) || exif.IsEmpty()) return std::nullopt;
    } catch (const metadata::JpegError&) {
        return std::nullopt;
    }
    return exif;
}

// Tags and values, in order; where a maker note is put is no part of it.
bool SameEntries(const ExifData& a, const ExifData& b) {
    const auto &x = a.Entries(), &y = b.Entries();
    if (x.size() != y.size()) return false;
    for (std::size_t k = 0; k < x.size(); ++k)
        if (x[k].directory != y[k].directory || x[k].tag != y[k].tag || x[k].format != y[k].format ||
            x[k].count != y[k].count || x[k].value != y[k].value)
            return false;
    return true;
}

// Bytes of each number of a format whose order the block decides; 1 for a
// value read byte by byte or of a type no reader knows.
std::size_t NumberWidth(int format) {
    switch (format) {
    case metadata::kShort:
    case metadata::kSShort:
        return 2;
    case metadata::kLong:
    case metadata::kSLong:
    case metadata::kRational:  // numerator and denominator
    case metadata::kSRational:
    case metadata::kFloat:
    case 13:  // IFD, a LONG
        return 4;
    case metadata::kDouble:
        return 8;
    default:
        return 1;
    }
}

// The value's numbers read in `from` order and written in `to` order; the
// maker note's bytes are its maker's own and stay. A UNICODE comment without
// a byte-order mark holds UTF-16 units in the block's order after its prefix.
std::string InOrder(const ExifEntry& entry, bool from, bool to) {
    std::size_t width = NumberWidth(entry.format), start = 0;
    bool comment = entry.directory == metadata::kExifIfd && entry.tag == metadata::kTagUserComment;
    std::string_view value = entry.value;
    if (comment && value.starts_with("UNICODE\0"sv) && !value.substr(8).starts_with("\xFF\xFE"sv) &&
        !value.substr(8).starts_with("\xFE\xFF"sv))
        width = 2, start = 8;
    if (from == to || width == 1 || (entry.directory == metadata::kExifIfd && entry.tag == metadata::kTagMakerNote))
        return entry.value;
    metadata::ByteReader in(entry.value, from);
    std::string out = entry.value.substr(0, start);
    std::size_t at = start;
    for (; at + width <= entry.value.size(); at += width) {
        std::uint64_t number = width == 2 ? in.U16(at) : width == 4 ? in.U32(at) : in.U64(at);
        for (std::size_t i = 0; i < width; ++i) out += char(number >> 8 * (to ? width - 1 - i : i) & 0xFF);
    }
    return out + entry.value.substr(at);  // an odd byte a comment may end with
}

// A block that parses builds into one that parses to the same entries (those
// the build leaves, normalised and in block order) in the same byte order.
void CheckRebuilds(ExifData exif) {
    std::string built = exif.BuildBlock(false);
    std::optional<ExifData> back = ParseWhole(built);
    if (!back) fuzzing::Fail("a block that parses does not parse once built again");
    if (!SameEntries(*back, exif) || back->IsBigEndian() != exif.IsBigEndian())
        fuzzing::Fail("a block built again reads differently");
}

std::string HexElement(std::string_view block) {
    std::string out = "  <exifBlock>\n    ";
    backup::AppendHexLines(out, block);
    return out + "\n  </exifBlock>\n";
}

// An entry holding `first` and `second` reads as one block of the first
// one's byte order: its entries, then the second one's with their numbers
// in that order, built as the backup builds a block.
void CheckMerge(std::string_view first, std::string_view second) {
    std::optional<ExifData> expected = ParseWhole(first), other = ParseWhole(second);
    if (!expected || !other) return;
    for (const ExifEntry& entry : other->Entries()) {
        ExifEntry joined = entry;
        joined.value = InOrder(entry, other->IsBigEndian(), expected->IsBigEndian());
        expected->Append(std::move(joined));
    }
    if (expected->makerNoteTail.empty()) expected->makerNoteTail = other->makerNoteTail;

    std::string text = std::string(backup::kBackupHeader) + "<entry>\n  <filename>merged.jpg</filename>\n" +
                       HexElement(first) + HexElement(second) + "</entry>\n";
    std::vector<backup::BackupRecord> merged;
    backup::ReadBackupText(text, [&merged](backup::BackupRecord&& record) { merged.push_back(std::move(record)); });
    if (merged.size() != 1) fuzzing::Fail("an entry of two blocks that parse does not load");
    if (merged[0].exifBlock.View() != expected->BuildBlock(false))
        fuzzing::Fail("an entry of two blocks merges into a block that reads otherwise");
    if (std::optional<ExifData> exif = ParseWhole(merged[0].exifBlock)) CheckRebuilds(std::move(*exif));
}

// The block with its numbers in the other byte order, as a camera of the
// other kind would have written it.
std::string Turned(const ExifData& exif) {
    ExifData turned;
    turned.bigEndian = !exif.IsBigEndian();
    for (const ExifEntry& entry : exif.Entries()) {
        ExifEntry copy = entry;
        copy.value = InOrder(entry, exif.IsBigEndian(), turned.bigEndian);
        turned.Append(std::move(copy));
    }
    turned.makerNoteTail = exif.makerNoteTail;
    return turned.BuildBlock(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(fuzzing::AsText(data, size));
    std::vector<backup::BackupRecord> records;
    backup::ReadBackupText(text, [&records](backup::BackupRecord&& record) {
        if (record.fileName.empty() || !record.HasData()) fuzzing::Fail("a record without a name or data");
        records.push_back(std::move(record));
    });
    volatile std::size_t sink = 0;
    std::vector<const backup::BackupRecord*> kept;
    for (const auto& record : records) {
        kept.push_back(&record);
        metadata::ExifData exif;
        try {
            exif.Parse(record.exifBlock);
        } catch (const metadata::JpegError&) {
        }
        if (auto caption = exif.GetCaption()) sink = sink + caption->size();
        if (auto name = exif.GetOriginalFileName()) sink = sink + name->size();
    }
    // What was read is what a save writes: it must load again record for record.
    std::string saved = backup::FormatBackupText(kept);
    std::size_t reloaded = 0;
    backup::ReadBackupText(saved, [&](backup::BackupRecord&& record) {
        if (reloaded >= records.size()) fuzzing::Fail("a saved backup file loads more records");
        const auto& before = records[reloaded++];
        if (record.fileName != before.fileName || record.exifBlock != before.exifBlock ||
            record.modTime != before.modTime)
            fuzzing::Fail("a saved backup record loads differently");
    });
    if (reloaded != records.size()) fuzzing::Fail("a saved backup file loses records");

    // Each block that parses with the next one's, and with itself in the other byte order.
    std::vector<std::string> blocks;
    for (const auto& record : records) {
        if (blocks.size() == kMergedRecords) break;
        std::optional<ExifData> exif = ParseWhole(record.exifBlock);
        if (!exif) continue;
        CheckRebuilds(*exif);
        blocks.emplace_back(record.exifBlock.View());
        CheckMerge(blocks.back(), Turned(*exif));
    }
    for (std::size_t k = 0; k + 1 < blocks.size(); ++k) CheckMerge(blocks[k], blocks[k + 1]);
    return 0;
}
