#include <gtest/gtest.h>

#include "metadata/exif_data.h"
#include "metadata/jpeg_file.h"
#include "platform/diagnostics.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/diagnostic_lines.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using testing_support::DiagnosticLines;
using namespace exif_fixtures;

std::vector<int> Tags(const ExifData& exif) {
    std::vector<int> tags;
    for (const auto& e : exif.Entries()) tags.push_back(e.tag);
    return tags;
}

TEST(ExifModel, SetReplacesTheFirstInPlaceAndRemovesTheOthers) {
    ExifData exif;
    exif.Append(MakeEntry(0, 0x010F, kAscii, "A\0"s));
    exif.Append(MakeEntry(0, 0x0131, kAscii, "one\0"s));
    exif.Append(MakeEntry(0, 0x0110, kAscii, "B\0"s));
    exif.Append(MakeEntry(0, 0x0131, kAscii, "two\0"s));
    exif.Append(MakeEntry(0x8769, 0x0131, kAscii, "other directory\0"s));
    exif.Append(MakeEntry(0, 0x0131, kAscii, "three\0"s));
    exif.Set(MakeEntry(0, 0x0131, kShort, U16(7)));
    EXPECT_EQ(Tags(exif), (std::vector<int>{0x010F, 0x0131, 0x0110, 0x0131}));
    EXPECT_EQ(exif.Entries()[1].format, kShort);
    EXPECT_EQ(exif.Entries()[1].value, U16(7));
    EXPECT_EQ(exif.Entries()[3].directory, 0x8769);

    exif.Set(MakeEntry(0, 0x0132, kAscii, "new\0"s));
    EXPECT_EQ(exif.Entries().back().tag, 0x0132);
}

TEST(ExifModel, RemoveEqualsAndCopies) {
    ExifData exif;
    exif.Append(MakeEntry(0, 0x010F, kAscii, "A\0"s));
    exif.Append(MakeEntry(0, 0x0110, kAscii, "B\0"s));
    EXPECT_FALSE(exif.Remove(0x8769, 0x010F));
    EXPECT_EQ(exif.Entries().size(), 2u);

    ExifData copy;
    copy.CopyFrom(exif);
    copy.bigEndian = true;
    EXPECT_TRUE(copy.Equals(exif));  // the byte order is not compared
    copy.Set(MakeEntry(0, 0x010F, kAscii, "C\0"s));
    EXPECT_FALSE(copy.Equals(exif));
    EXPECT_EQ(exif.Entries()[0].value, "A\0"s);  // copies share no bytes

    ExifData reversed;
    reversed.Append(exif.Entries()[1]);
    reversed.Append(exif.Entries()[0]);
    EXPECT_FALSE(reversed.Equals(exif));
    EXPECT_TRUE(exif.Remove(0, 0x010F));
    EXPECT_EQ(Tags(exif), std::vector<int>{0x0110});
}

TEST(ExifWriter, BuildsTheSmallestBlocks) {
    ExifData exif;
    std::string empty = "Exif\0\0II\x2A\0\x08\0\0\0"s + std::string(24, '\0');
    EXPECT_EQ(exif.BuildBlock(), empty);
    EXPECT_EQ(empty.size(), 38u);

    exif.Append(MakeEntry(0, 0x010F, kAscii, "Canon\0"s));
    std::string expected = "Exif\0\0II\x2A\0\x08\0\0\0"s + "\x01\0"s + "\x0F\x01\x02\0\x06\0\0\0\x1A\0\0\0"s +
                           "\0\0\0\0"s + "Canon\0"s + std::string(18, '\0');
    std::string block = exif.BuildBlock();
    EXPECT_EQ(block, expected);
    EXPECT_EQ(block.size(), 56u);
    EXPECT_EQ(exif.BuildBlock(), block);  // building again gives the same bytes
}

TEST(ExifWriter, MotorolaBlockUsesBigEndianNumbers) {
    ExifData exif;
    exif.bigEndian = true;
    exif.Append(MakeEntry(0, 0x0112, kShort, U16(6, true)));
    std::string block = exif.BuildBlock();
    EXPECT_EQ(block.substr(0, 14), "Exif\0\0MM\0\x2A\0\0\0\x08"s);
    EXPECT_EQ(block.substr(14, 14), "\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"s);
}

TEST(ExifWriter, AddsMissingPointersToIfd0) {
    for (std::uint16_t directory : {kExifIfd, kGpsIfd, kInteropIfd}) {
        ExifData exif;
        exif.Append(MakeEntry(directory, 0x0001, kAscii, "ABCDEFG\0"s));
        std::string block = exif.BuildBlock();
        const ExifEntry* pointer = exif.Find(kIfd0, directory);
        ASSERT_TRUE(pointer) << directory;
        EXPECT_EQ(pointer->format, kLong);
        // IFD0 holds only the pointer: 8 + 18 bytes; the next directories are
        // laid out in index order, each empty one 6 bytes.
        std::uint32_t expected = 26 + 6 * std::uint32_t(DirectoryIndex(directory) - 1);
        EXPECT_EQ(pointer->value, U32(expected));
        ExifData back;
        ASSERT_TRUE(back.Parse(block));
        ASSERT_TRUE(back.Find(directory, 0x0001));
        EXPECT_EQ(back.Find(directory, 0x0001)->value, "ABCDEFG\0"s);
    }
}

TEST(ExifWriter, PlacesLargeValuesBackToBackOnWordBoundaries) {
    ExifData exif;
    exif.Append(MakeEntry(0, 0x0100, kAscii, "four"));
    exif.Append(MakeEntry(0, 0x0101, kAscii, "five!"));
    exif.Append(MakeEntry(0, 0x0102, kAscii, "sixsix"));
    std::string block = exif.BuildBlock();
    std::string tiff = block.substr(6);
    std::uint32_t data = 8 + 2 + 3 * 12 + 4;
    EXPECT_EQ(tiff.substr(10 + 8, 4), "four");
    EXPECT_EQ(tiff.substr(22 + 8, 4), U32(data));
    EXPECT_EQ(tiff.substr(34 + 8, 4), U32(data + 6));  // a value of odd size is followed by a zero
    EXPECT_EQ(tiff.substr(data, 12), "five!\0sixsix"s);
}

TEST(ExifWriter, EverySampleRoundTrips) {
    for (const auto& sample : AllSamples()) {
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(testing_support::TestDataPath(sample), exif)) << sample;
        ASSERT_FALSE(exif.IsEmpty()) << sample;
        std::string block = exif.BuildBlock();
        ExifData back;
        ASSERT_TRUE(back.Parse(block)) << sample << ": " << back.lastError;
        EXPECT_TRUE(back.Equals(exif)) << sample;
        EXPECT_EQ(back.IsBigEndian(), exif.IsBigEndian()) << sample;
        EXPECT_FALSE(back.Normalize()) << sample;
        EXPECT_TRUE(back.thumbnail.image == exif.thumbnail.image) << sample;
        EXPECT_EQ(back.BuildBlock(), block) << sample;
    }
}

// Offsets of the out-of-line values and the tags of each directory of a
// block, walked from its header (a test walker for sound blocks only).
struct BlockShape {
    std::vector<std::vector<int>> tags;
    std::vector<std::uint32_t> valueOffsets;
};

BlockShape ShapeOf(const std::string& block) {
    BlockShape shape;
    auto u16 = [&](std::size_t at) { return int(std::uint8_t(block[6 + at]) | std::uint8_t(block[7 + at]) << 8); };
    auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16; };
    std::vector<std::uint32_t> pending = {u32(4)};
    while (!pending.empty()) {
        std::uint32_t at = pending.back();
        pending.pop_back();
        auto& tags = shape.tags.emplace_back();
        for (int i = 0, n = u16(at); i < n; ++i) {
            std::size_t entry = at + 2 + 12 * i;
            tags.push_back(u16(entry));
            if (IsPointerTag(std::uint16_t(u16(entry)))) pending.push_back(u32(entry + 8));
            else if (std::uint64_t(FormatSize(u16(entry + 2))) * u32(entry + 4) > 4)
                shape.valueOffsets.push_back(u32(entry + 8));
        }
    }
    return shape;
}

TEST(ExifWriter, WritesTagsInOrderAndValuesOnWordBoundaries) {
    ExifData exif;
    ASSERT_TRUE(ReadPhotoExif(testing_support::TestDataPath("cameras/Canon_40D.jpg"), exif));
    exif.SetCaption("odd");  // values of odd sizes, tags that come after the camera's
    exif.SetKeywords("a;bc");
    exif.SetGrade("ab");
    BlockShape shape = ShapeOf(exif.BuildBlock());
    ASSERT_GE(shape.tags.size(), 3u);
    for (const auto& tags : shape.tags) EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
    for (std::uint32_t offset : shape.valueOffsets) EXPECT_EQ(offset % 2, 0u) << offset;
}

// IFD1 naming a small JPEG after the main directories, as cameras write it.
std::string BlockWithThumbnail(const std::string& image) {
    std::uint32_t ifd1 = DataAfter(1);
    std::uint32_t imageAt = ifd1 + 2 + 3 * 12 + 4;
    std::string tiff = Directory({Entry(0x0112, kShort, 1, U16(6))}).substr(0, 2 + 12) + U32(ifd1) +
                       U16(3) + Entry(0x0103, kShort, 1, U16(6)) + Entry(0x0201, kLong, 1, U32(imageAt)) +
                       Entry(0x0202, kLong, 1, U32(std::uint32_t(image.size()))) + U32(0) + image;
    return Block(tiff);
}

TEST(ExifWriter, KeepsTheThumbnailInThePhotoButNotInTheBackup) {
    const std::string image = "\xFF\xD8 a small picture \xFF\xD9"s;
    ExifData exif;
    ASSERT_TRUE(exif.Parse(BlockWithThumbnail(image)));
    EXPECT_EQ(exif.thumbnail.image, image);
    exif.SetCaption(std::string(3000, 'c'));  // the directories grow past where the image stood

    ExifData back;
    ASSERT_TRUE(back.Parse(exif.BuildBlock()));
    EXPECT_EQ(back.thumbnail.image, image);
    ASSERT_EQ(back.thumbnail.entries.size(), 3u);
    EXPECT_EQ(back.GetCaption(), std::string(3000, 'c'));

    ExifData backup;
    ASSERT_TRUE(backup.Parse(exif.BuildBlock(false)));
    EXPECT_TRUE(backup.thumbnail.IsEmpty());
    EXPECT_TRUE(backup.Equals(exif));
}


// A block laid out as a camera does: IFD0 with the make and the EXIF pointer,
// the EXIF directory holding the maker note, whose value stands at `offset`
// (at least 62), with filler bytes the camera left before it.
std::string CameraBlock(std::uint32_t offset, const std::string& note) {
    std::string tiff = Directory({EntryAt(0x010F, kAscii, 6, 38), Entry(kExifIfd, kLong, 1, U32(44))}, "Canon\0"s);
    tiff += Directory({EntryAt(kTagMakerNote, kUndefined, std::uint32_t(note.size()), offset)});
    tiff.resize(offset - 8, '\xEE');
    return Block(tiff + note);
}

// Inner offsets of a maker note only stay right when its bytes do.
const std::string kNote = "NOTE" + std::string(36, '\x11') + "END";

ExifData ParsedCameraBlock(std::uint32_t offset) {
    ExifData exif;
    EXPECT_TRUE(exif.Parse(CameraBlock(offset, kNote)));
    return exif;
}

// The same data as if read from a block that had its maker note at `offset`.
ExifData WithMakerNoteAt(std::uint32_t offset) {
    ExifData exif = ParsedCameraBlock(300);
    ExifEntry note = *exif.Find(kExifIfd, kTagMakerNote);
    note.sourceOffset = offset;
    exif.Set(note);
    return exif;
}


std::uint32_t Ifd0Offset(const std::string& block) {
    return static_cast<std::uint8_t>(block[10]) | static_cast<std::uint8_t>(block[11]) << 8 |
           static_cast<std::uint8_t>(block[12]) << 16 | static_cast<std::uint8_t>(block[13]) << 24;
}

TEST(ExifWriter, ReadsWhereTheMakerNoteStood) {
    ExifData exif = ParsedCameraBlock(300);
    ASSERT_TRUE(exif.Find(kExifIfd, kTagMakerNote));
    EXPECT_EQ(exif.Find(kExifIfd, kTagMakerNote)->sourceOffset, 300u);
    EXPECT_EQ(exif.Find(kIfd0, 0x010F)->sourceOffset, std::nullopt);  // other values may move freely
}

TEST(ExifWriter, KeepsTheMakerNoteWhereTheBlockHadIt) {
    struct Case {
        std::uint32_t offset;
        std::size_t caption;  // 0: none set
        bool ifd0AfterTheNote;
    } const kCases[] = {
        {62, 0, false},     // where the usual layout puts it anyway
        {300, 0, false},    // everything fits before it; zeros fill the gap
        {300, 2000, false}, // the caption's values do not fit before it and follow it
        {20, 0, true},      // too little room for IFD0 before it
        {8, 500, true},     // nothing before it
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", caption " << c.caption);
        ExifData exif = WithMakerNoteAt(c.offset);
        std::string caption(c.caption, 'c');
        if (c.caption) exif.SetCaption(caption);

        DiagnosticLines diagnostics;
        std::string block = exif.BuildBlock();
        EXPECT_TRUE(block.substr(6 + c.offset, kNote.size()) == kNote);
        EXPECT_EQ(block.find('\xEE'), std::string::npos);  // the camera's filler is not copied
        EXPECT_EQ(Ifd0Offset(block) > c.offset, c.ifd0AfterTheNote);
        EXPECT_EQ(diagnostics.Text(), "");

        // What the backup keeps and a later save reads: parsed and built again,
        // the block stays the same, byte for byte.
        ExifData back;
        ASSERT_TRUE(back.Parse(block)) << back.lastError;
        EXPECT_TRUE(back.Equals(exif));
        EXPECT_EQ(back.GetCaption(), c.caption ? std::optional(caption) : std::nullopt);
        EXPECT_EQ(back.Find(kIfd0, 0x010F)->value, "Canon\0"s);
        EXPECT_TRUE(back.BuildBlock() == block);
    }
}

TEST(ExifWriter, BlockWithoutAKeptOffsetIsLaidOutAsUsual) {
    // The same entries as a camera block, the maker note made in memory.
    ExifData exif;
    exif.Append(MakeEntry(kIfd0, 0x010F, kAscii, "Canon\0"s));
    exif.Append(MakeEntry(kIfd0, kExifIfd, kLong, U32(0)));
    exif.Append(MakeEntry(kExifIfd, kTagMakerNote, kUndefined, kNote));
    std::string tiff = Directory({EntryAt(0x010F, kAscii, 6, 38), Entry(kExifIfd, kLong, 1, U32(44))}, "Canon\0"s) +
                       Directory({EntryAt(kTagMakerNote, kUndefined, std::uint32_t(kNote.size()), 62)}, kNote) +
                       std::string(1 + 12, '\0');  // the note's odd size padded, two empty directories
    EXPECT_EQ(exif.BuildBlock(), Block(tiff));
}

TEST(ExifWriter, MovesAMakerNoteThatCannotStayAndSaysSo) {
    struct Case {
        std::uint32_t offset;
        std::size_t caption;
    } const kCases[] = {
        {65500, 0},     // the block would outgrow a segment
        {30000, 20000}, // the caption's text fits neither before it nor after it
        {4, 0},         // it stood inside what is now the TIFF header
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", caption " << c.caption);
        ExifData exif = WithMakerNoteAt(c.offset);
        if (c.caption) exif.SetCaption(std::string(c.caption, 'c'));
        ExifData usual;  // the same entries, the maker note made in memory
        usual.CopyFrom(exif);
        ExifEntry note = *usual.Find(kExifIfd, kTagMakerNote);
        note.sourceOffset.reset();
        usual.Set(note);

        DiagnosticLines diagnostics;
        std::string block = exif.BuildBlock();
        EXPECT_EQ(diagnostics.Text(), "EXIF maker note moved from offset " + std::to_string(c.offset) +
                                          ": the block does not fit around it\n");
        EXPECT_TRUE(block == usual.BuildBlock());
        EXPECT_LE(block.size(), kMaxBlockSize);
    }
}

TEST(ExifModel, WhereTheMakerNoteStaysIsPartOfTheData) {
    ExifData exif = ParsedCameraBlock(300);
    ExifData copy;
    copy.CopyFrom(exif);
    ExifData constructed = exif;
    EXPECT_TRUE(copy.Equals(exif));
    EXPECT_TRUE(constructed.Equals(exif));

    // Same bytes elsewhere in the block: different data, as the blocks differ.
    ExifEntry note = *copy.Find(kExifIfd, kTagMakerNote);
    note.sourceOffset = 400;
    copy.Set(note);
    EXPECT_FALSE(copy.Equals(exif));
    EXPECT_EQ(exif.Find(kExifIfd, kTagMakerNote)->sourceOffset, 300u);
    EXPECT_NE(copy.BuildBlock(), exif.BuildBlock());
}

TEST(ExifWriter, KeepsWhatAMakerNoteReachesPastItsDeclaredLength) {
    // The camera's last values stand right after the note's declared end,
    // before the next directory; padding at the block's end is no value.
    const std::string tail = "LASTVALUES";
    std::string block = CameraBlock(300, kNote) + tail + std::string(40, '\0');
    ExifData exif;
    ASSERT_TRUE(exif.Parse(block));
    EXPECT_EQ(exif.makerNoteTail, tail);
    exif.SetCaption(std::string(2000, 'c'));  // more than fits before the note
    std::string built = exif.BuildBlock();
    EXPECT_TRUE(built.substr(6 + 300, kNote.size() + tail.size()) == kNote + tail);
    ExifData back;
    ASSERT_TRUE(back.Parse(built));
    EXPECT_EQ(back.GetCaption(), std::string(2000, 'c'));
}

}  // namespace
}  // namespace metadata
