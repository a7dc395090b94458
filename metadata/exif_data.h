#pragma once
// One EXIF block in memory: a flat, ordered list of entries, each tagged with
// the directory it came from and holding its raw value bytes in the block's
// byte order. Copies are deep. Texts handed in and out are UTF-8.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "metadata/shared_fields.h"

namespace metadata {

// Directory ids. A sub-directory's id is the tag of the pointer entry that leads to it.
inline constexpr std::uint16_t kIfd0 = 0;
inline constexpr std::uint16_t kExifIfd = 0x8769;
inline constexpr std::uint16_t kGpsIfd = 0x8825;
inline constexpr std::uint16_t kInteropIfd = 0xA005;
inline constexpr int kDirectoryCount = 4;
// The thumbnail directory (IFD1) has no pointer tag; its entries carry this id.
inline constexpr std::uint16_t kIfd1 = 1;

// The camera maker's own data, in the EXIF sub-directory.
inline constexpr std::uint16_t kTagMakerNote = 0x927C;

// TIFF field types.
enum ExifFormat : int {
    kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5, kSByte = 6, kUndefined = 7,
    kSShort = 8, kSLong = 9, kSRational = 10, kFloat = 11, kDouble = 12,
};

// Bytes per value of a format; 0 for a type this reader does not know.
// Type 13 (IFD) is a LONG that points to a directory.
int FormatSize(int format);
// 0 for IFD0, 1 EXIF, 2 GPS, 3 interoperability; -1 for any other value.
int DirectoryIndex(std::uint16_t directory);
bool IsPointerTag(std::uint16_t tag);

// A block written into a photo fits a 16-bit segment length that counts itself.
inline constexpr std::size_t kMaxBlockSize = 65533;

struct ExifEntry {
    std::uint16_t directory = kIfd0;
    std::uint16_t tag = 0;
    std::int32_t format = 0;
    std::uint32_t count = 0;
    // Exactly ValueSize() bytes. An entry of a type this reader does not know
    // keeps its 4-byte value field as it stood.
    std::string value;
    // For a MakerNote: where its value stood in the block it was read from,
    // counted from the TIFF header. Many maker notes count their own inner
    // offsets from there, so the writer puts the value back at this offset.
    // Empty for every other entry and for entries made in memory.
    std::optional<std::uint32_t> sourceOffset{};

    std::uint64_t ValueSize() const {
        return FormatSize(format) == 0 ? 4 : std::uint64_t(FormatSize(format)) * count;
    }
};

// The small preview image a camera puts after IFD0: the IFD1 entries (none
// that point elsewhere) and the JPEG image their JPEGInterchangeFormat names.
// It stays with the block in the photo; the backup leaves it out.
struct Thumbnail {
    std::vector<ExifEntry> entries;
    std::string image;

    bool IsEmpty() const { return entries.empty(); }
};

class ExifData {
public:
    // Byte order of the block: false Intel ("II"), true Motorola ("MM").
    bool bigEndian = false;
    // Set when legacy values were merged in on reading; Clear leaves it.
    bool needsRewrite = false;
    // Why the last block was rejected; diagnostic only, a later success keeps it.
    std::string lastError;
    // The keywords and caption of the photo's XMP packet and IPTC record, as
    // ReadPhotoExif found them and the setters changed them; a rewrite puts
    // them into the photo, and one the data does not know (a block from the
    // backup has none) is taken from the photo as it stands. They are no part
    // of the EXIF block: never built into it, compared or backed up.
    SharedFields xmp, iptc;
    // The thumbnail of the first block read; empty for a block without one,
    // a block from the backup, and a parse that keeps only some entries.
    Thumbnail thumbnail;
    // Bytes that stood right after the kept maker note, up to the next part
    // of the block: some cameras keep the last values of their notes there,
    // past the note's declared length. Written back after the note.
    std::string makerNoteTail;

    const std::vector<ExifEntry>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }
    bool IsBigEndian() const { return bigEndian; }
    void Clear() {
        m_entries.clear();
        thumbnail = {};
        makerNoteTail.clear();
    }
    void Reserve(std::size_t count) { m_entries.reserve(count); }
    void Append(const ExifEntry& entry) { m_entries.push_back(entry); }
    void Append(ExifEntry&& entry) { m_entries.push_back(std::move(entry)); }
    const ExifEntry* Find(std::uint16_t directory, std::uint16_t tag) const;

    // The first entry of that directory and tag takes the new format, count and
    // value in place; later ones are removed. Otherwise the entry is appended.
    void Set(const ExifEntry& entry);
    bool Remove(std::uint16_t directory, std::uint16_t tag);
    void CopyFrom(const ExifData& other);
    // Same entries in the same order, a maker note's source offset included
    // (it decides where the block puts it); the byte order is not compared.
    bool Equals(const ExifData& other) const;

    // Appends the entries of an EXIF block ("Exif\0\0" and a TIFF structure).
    // Data holding no entries and no thumbnail takes the block's byte order;
    // data that holds some keeps its own, and the numbers of a block of the
    // other order are turned into it (SwapByteOrder), so that a second
    // camera's block reads right beside the first one's.
    // False when the block is rejected (lastError says why). Damage inside
    // the block loses only what it reaches: a value out of range loses its
    // entry, a directory out of range or cut short loses its entries from
    // there on, and lastError says what was lost. A block whose IFD0 cannot
    // be reached, or one that would take memory out of all proportion to its
    // size, throws JpegError(kOutOfRangePointer); entries read before stay.
    bool Parse(std::string_view block);

    // Decides which entries a parse keeps (null: every one).
    using EntryFilter = bool (*)(std::uint16_t directory, std::uint16_t tag);
    // Parse keeping only the entries `keep` accepts, for a caller that needs a
    // few fields of many blocks or only whether a block reads. The walk, its
    // checks and its errors are those of Parse, so a block is accepted or
    // rejected exactly as by Parse; `found` (when given) counts the entries
    // Parse would have kept, also when the walk throws.
    bool ParseSome(std::string_view block, EntryFilter keep, std::size_t* found = nullptr);

    // The complete block, starting with "Exif\0\0". Normalizes first,
    // completes and rewrites the pointer entries, and puts the entries in the
    // order the block holds them (each directory's by tag, as TIFF asks), so
    // it changes this data. The thumbnail goes at the end, unless
    // `withThumbnail` is false (the backup) or the block would not fit a
    // segment with it. Values start at even offsets.
    // A maker note read from a block keeps its offset there, as long as the
    // block still fits a segment around it; otherwise it moves, and a line on
    // the diagnostic output says so.
    std::string BuildBlock(bool withThumbnail = true);

    // Text access. Texts come back as UTF-8 without control characters other
    // than CR and LF; bytes that are not UTF-8 are read as Windows-1252.
    std::optional<std::string> GetAscii(std::uint16_t directory, std::uint16_t tag) const;
    // ASCII, or UTF-16LE held in a BYTE entry (the XP tags).
    std::optional<std::string> GetText(std::uint16_t directory, std::uint16_t tag) const;
    // An ASCII entry: the text and one zero byte.
    void SetText(std::uint16_t directory, std::uint16_t tag, std::string_view text);
    // A BYTE entry holding UTF-16LE ended by a 16-bit zero, as Windows writes the XP tags.
    void SetWideText(std::uint16_t directory, std::uint16_t tag, std::string_view text);

    // The photo's own fields. A getter gives nothing when the field is absent.
    // Keywords are those of our own tags, XMP and IPTC together; the caption
    // is the one the copies agree on, or the one ChooseCaption takes when
    // they differ. The setters give our tags and the XMP and IPTC copies held
    // here the new value, and a caption also goes into a description that
    // held it (or any caption but none).
    std::optional<std::string> GetKeywords() const;
    bool KeywordCopiesDiffer() const;
    void SetKeywords(std::string_view text);
    std::optional<std::string> GetCaption() const;
    CaptionChoice CaptionCopies() const;
    void SetCaption(std::string_view text);
    // From our own tags alone.
    std::optional<std::string> OwnKeywords() const;
    std::optional<std::string> OwnCaption() const;
    std::optional<std::string> GetGrade() const;
    void SetGrade(std::string_view text);
    std::optional<bool> GetNeedsWork() const;
    void SetNeedsWork(bool needsWork);
    std::optional<std::string> GetOriginalFileName() const;
    void SetOriginalFileName(std::string_view text);
    // -1 when the stored numbers make no representable time.
    std::optional<std::time_t> GetDateTaken() const;
    void SetDateTaken(std::time_t time);
    // The Orientation viewers show the photo by, 1 to 8: 1 when the block
    // has none or one out of range. Set as a SHORT in the block's byte order.
    int GetOrientation() const;
    void SetOrientation(int orientation);

    // Moves fields from their older places to the current ones; true when the
    // block should be written back (also when needsRewrite is set).
    bool Normalize();

private:
    std::vector<ExifEntry> m_entries;
};

// The entries the getters of the photo's own fields read (keywords, caption,
// grade, needs-work, first file name and date taken), with every place older
// versions kept them in: a block parsed with this filter answers those
// getters, and Normalize, exactly as the whole block does.
bool IsPhotoFieldEntry(std::uint16_t directory, std::uint16_t tag);

// Text of an entry's value from byte `skip` on: white space trimmed at the
// front, and at the back unless a zero byte ends the value.
std::string GetAsciiText(const ExifEntry& entry, std::size_t skip);
// Text of a BYTE entry holding UTF-16LE code units.
std::string GetWideText(const ExifEntry& entry);

}  // namespace metadata
