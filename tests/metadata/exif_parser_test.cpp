/*
 * Tests ExifData::Parse on made-up blocks and on the sample photos' blocks. Bad headers are
 * rejected with a lastError message, and pointers out of reach raise JpegError. Damage inside a
 * block drops only the entries it reaches, and a block of the other byte order joins the one
 * already held in that order. Directories are read depth first, with loops and deep chains cut off
 * and the memory that shared values may claim bounded. Several tests write the result back with
 * BuildBlock and parse it again to show nothing changes. Offsets count from the TIFF header, with
 * IFD0 at 8.
 */
#include <gtest/gtest.h>

#include <random>

#include "metadata/exif_data.h"
#include "metadata/jpeg_error.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;

// The last case writes 42 in Intel order behind an "MM" mark, so read in Motorola order it is
// another number and the marker check fails.
TEST(ExifParser, RejectsBlocksWithBadHeaders) {
    struct Case {
        std::string block;
        const char* error;
    } cases[] = {
        {"", "Invalid header"},
        {"Exif\0"s, "Invalid header"},
        {"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"s, "Invalid header"},
        {"Exif\0\0"s, "Invalid byte ordering marker"},
        {"Exif\0\0I"s, "Invalid byte ordering marker"},
        {"Exif\0\0IM"s + U16(42) + U32(8) + U16(0), "Invalid byte ordering marker"},
        {"Exif\0\0II"s + U16(43) + U32(8) + U16(0), "Invalid header marker (A)"},
        {"Exif\0\0MM"s + U16(42) + U32(8) + U16(0), "Invalid header marker (A)"},  // 42 in the wrong order
    };
    // Each rejected block returns false, names its fault in lastError and leaves the data empty.
    for (const auto& c : cases) {
        ExifData exif;
        EXPECT_FALSE(exif.Parse(c.block)) << c.error;
        EXPECT_EQ(exif.lastError, c.error);
        EXPECT_TRUE(exif.IsEmpty());
    }
}

// These blocks raise instead of returning false. In hugeLong a LONG of count 0xFFFFFFFF would need
// about 17 GB (4 bytes each), so the size check must raise before anything is allocated.
TEST(ExifParser, BlocksWithoutAReachableIfd0RaiseOutOfRange) {
    std::string hugeLong = Block(Directory({Entry(0x0111, 4, 0xFFFFFFFF, U32(8))}));
    std::string cases[] = {
        "Exif\0\0II"s,
        "Exif\0\0II"s + U16(42),
        "Exif\0\0II"s + U16(42) + U32(8),  // IFD0 offset at the very end
        "Exif\0\0II"s + U16(42) + U32(0x7FFFFFFF) + U16(0),
        hugeLong,  // more memory than any block of its size could need
    };
    // ADD_FAILURE catches a block that returned normally; a raise must carry the out of range
    // message.
    for (const auto& block : cases) {
        ExifData exif;
        try {
            exif.Parse(block);
            ADD_FAILURE() << "no error for a block of " << block.size() << " bytes";
        } catch (const JpegError& e) {
            EXPECT_STREQ(e.what(), "Invalid data -- out of range pointer");
        }
    }
}

// Damage inside a block loses what it reaches and nothing else, as other
// readers do: the photo stays listed and backed up with the rest.
TEST(ExifParser, DamageLosesOnlyWhatItReaches) {
    // A valid Orientation entry whose survival the cases track next to the damaged entry.
    std::string orientation = Entry(0x0112, 3, 1, U16(6));
    struct Case {
        const char* what;
        std::string block;
        std::vector<int> tags;  // what is read, in order
    } cases[] = {
        {"value past the end", Block(Directory({EntryAt(0x010F, 2, 20, DataAfter(2)), orientation}, "short")), {0x0112}},
        {"value offset past the end", Block(Directory({orientation, EntryAt(0x010F, 2, 8, 0xFFFFFFF0)})), {0x0112}},
        {"sub-directory past the end", Block(Directory({Entry(0x8769, 4, 1, U32(5000)), orientation})),
         {0x8769, 0x0112}},
        {"table cut short", Block(U16(3) + orientation), {0x0112}},
        {"entry cut short", Block(U16(1) + U16(0x0112) + U16(3)), {}},
    };
    // In every case Make's value runs past the end, its offset lies past the end, or the table or
    // an entry is cut short. The block still parses as true, lastError records a message, and only
    // the listed tags are kept. A sub-directory pointer past the end is itself kept, though
    // nothing is read from it.
    for (const auto& c : cases) {
        ExifData exif;
        EXPECT_TRUE(exif.Parse(c.block)) << c.what;
        EXPECT_FALSE(exif.lastError.empty()) << c.what;
        std::vector<int> tags;
        for (const auto& e : exif.Entries()) tags.push_back(e.tag);
        EXPECT_EQ(tags, c.tags) << c.what;
    }
}

TEST(ExifParser, MotorolaBlockKeepsBigEndianValues) {
    bool big = true;
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x0112, 3, 1, U16(6, big), big),
                                            Entry(0x0100, 4, 1, U32(0x01020304, big), big)}, {}, big), big)));
    // Motorola order is kept as read: Orientation 6 stays as bytes 00 06, not turned into Intel
    // order.
    EXPECT_TRUE(exif.IsBigEndian());
    ASSERT_EQ(exif.Entries().size(), 2u);
    EXPECT_EQ(exif.Entries()[0].value, "\x00\x06"s);
    EXPECT_EQ(exif.Entries()[1].value, "\x01\x02\x03\x04"s);
}

TEST(ExifParser, EmptyIfd0IsAValidEmptyBlock) {
    ExifData exif;
    // bigEndian is set beforehand. Parsing an Intel block into the empty data leaves it false, so
    // the order comes from the block when no entries are held.
    exif.bigEndian = true;
    EXPECT_TRUE(exif.Parse(Block(Directory({}))));
    EXPECT_TRUE(exif.IsEmpty());
    EXPECT_FALSE(exif.IsBigEndian());
}

// A backup entry or a photo may hold the blocks of two cameras, one writing
// Intel order and one Motorola: the second block's numbers join the first
// one's in its order, its texts and its maker note as they stood.
TEST(ExifParser, BlockOfTheOtherByteOrderJoinsInTheOrderHeld) {
    // The maker note's bytes begin with an order mark of their own; the test expects them
    // unchanged whichever order is held.
    std::string note = "MM\0\x2A\x01\x02"s;  // the maker's own bytes
    // Once with Intel held first and the second block Motorola, and once the other way round.
    for (bool big : {false, true}) {
        bool other = !big;
        // IFD0 has 4 entries, so its data starts at DataAfter(4) = 8 + 2 + 48 + 4 = 62. That data
        // holds "NIKON\0" (6 bytes) and a RATIONAL (8 bytes), so the EXIF directory starts at 62 +
        // 14 = 76.
        std::uint32_t data = DataAfter(4), sub = data + 14;
        // The EXIF directory of 3 entries takes 2 + 36 + 4 = 42 bytes, so its data starts at 118.
        // The SRATIONAL takes 8 of those bytes, and the maker note follows at subData + 8.
        std::uint32_t subData = sub + 2 + 3 * 12 + 4;
        std::string subDirectory = U16(3, other) + Entry(0x8827, 3, 1, U16(200, other), other) +
                                   EntryAt(0x9204, 10, 1, subData, other) +
                                   EntryAt(kTagMakerNote, 7, 6, subData + 8, other) + U32(0, other) +
                                   U32(std::uint32_t(-3), other) + U32(2, other) + note;
        std::string second = Block(Directory({EntryAt(0x010F, 2, 6, data, other),
                                              EntryAt(0x011A, 5, 1, data + 6, other),
                                              Entry(0x0128, 3, 1, U16(2, other), other),
                                              Entry(0x8769, 4, 1, U32(sub, other), other)},
                                             "NIKON\0"s + U32(300, other) + U32(1, other) + subDirectory, other),
                                   other);
        ExifData exif;
        // The first block sets the order that the second one joins.
        ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x0112, 3, 1, U16(6, big), big)}, {}, big), big)));
        // Parsing again into the same ExifData adds the second block's entries to those already
        // held.
        ASSERT_TRUE(exif.Parse(second)) << exif.lastError;
        EXPECT_EQ(exif.IsBigEndian(), big);
        struct Value {
            std::uint16_t directory, tag;
            std::string bytes;
        } expected[] = {
            {kIfd0, 0x0112, U16(6, big)},
            {kIfd0, 0x010F, "NIKON\0"s},
            {kIfd0, 0x011A, U32(300, big) + U32(1, big)},
            {kIfd0, 0x0128, U16(2, big)},
            {kExifIfd, 0x8827, U16(200, big)},
            {kExifIfd, 0x9204, U32(std::uint32_t(-3), big) + U32(2, big)},
            {kExifIfd, kTagMakerNote, note},
        };
        // Numbers now read in the held order, while the text and the maker note keep the bytes
        // they had.
        for (const auto& v : expected) {
            const ExifEntry* entry = exif.Find(v.directory, v.tag);
            ASSERT_TRUE(entry) << std::hex << v.tag;
            EXPECT_EQ(entry->value, v.bytes) << std::hex << v.tag << (big ? " Motorola first" : " Intel first");
        }
        // BuildBlock writes in the held order, and reparsing gives equal data with that same
        // order.
        ExifData back;
        ASSERT_TRUE(back.Parse(exif.BuildBlock()));
        EXPECT_TRUE(back.Equals(exif));
        EXPECT_EQ(back.IsBigEndian(), big);
    }
}

TEST(ExifParser, ThumbnailOfABlockOfTheOtherOrderJoinsInTheOrderHeld) {
    bool big = true;
    std::string image = "\xFF\xD8tiny\xFF\xD9"s;
    // IFD1 follows a one-entry IFD0 at DataAfter(1) = 26. With two entries it takes 2 + 24 + 4 =
    // 30 bytes, so the image starts at 56.
    std::uint32_t ifd1 = DataAfter(1), imageAt = ifd1 + 2 + 2 * 12 + 4;
    std::string tiff = U16(1, big) + Entry(0x010F, 2, 3, "AB\0"s, big) + U32(ifd1, big) + U16(2, big) +
                       Entry(0x0201, 4, 1, U32(imageAt, big), big) +
                       Entry(0x0202, 4, 1, U32(std::uint32_t(image.size()), big), big) + U32(0, big) + image;
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x0112, 3, 1, U16(6))}))));
    ASSERT_TRUE(exif.Parse(Block(tiff, big)));
    // The Intel order of the first block is kept.
    EXPECT_FALSE(exif.IsBigEndian());
    EXPECT_EQ(exif.thumbnail.image, image);
    ASSERT_EQ(exif.thumbnail.entries.size(), 2u);
    // The thumbnail's length entry is turned into Intel order, while the image bytes stay as they
    // were.
    EXPECT_EQ(exif.thumbnail.entries[1].value, U32(std::uint32_t(image.size())));
    ExifData back;
    ASSERT_TRUE(back.Parse(exif.BuildBlock()));
    EXPECT_EQ(back.thumbnail.image, image);
    EXPECT_EQ(back.GetAscii(kIfd0, 0x010F), "AB");
}

// A parse that fails, either by returning false or by raising, must not change the order held.
TEST(ExifParser, BlockOfTheOtherOrderLeavesTheOrderHeldWhenRejectedOrRaising) {
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x010F, 2, 3, "AB\0"s)}))));
    // A Motorola block with a bad marker is rejected before it can change the order.
    EXPECT_FALSE(exif.Parse("Exif\0\0MM"s + U16(43, true) + U32(8, true) + U16(0)));
    EXPECT_FALSE(exif.IsBigEndian()) << "rejected";

    // The entries read before the walk raises stay, in the order held.
    bool big = true;
    // Orientation is read first; the LONG entry of count 0xFFFFFFFF then raises.
    std::string hostile = Block(Directory({Entry(0x0112, 3, 1, U16(6, big), big),
                                           Entry(0x0111, 4, 0xFFFFFFFF, U32(8, big), big)}, {}, big), big);
    EXPECT_THROW(exif.Parse(hostile), JpegError);
    EXPECT_FALSE(exif.IsBigEndian()) << "raising";
    // The Orientation read before the raise stays, already turned into Intel bytes.
    ASSERT_TRUE(exif.Find(kIfd0, 0x0112));
    EXPECT_EQ(exif.Find(kIfd0, 0x0112)->value, U16(6));
}

TEST(ExifParser, UnknownTypesAreKeptAsTheyStandAndIfdPointersFollowed) {
    // IFD0: Orientation, a type no reader knows, Make, and the EXIF pointer as
    // type 13 (IFD), which some writers use.
    std::uint32_t sub = DataAfter(4);
    // The EXIF directory holds an UNDEFINED version and an entry of type 0, which no reader knows
    // either.
    std::string subDirectory = U16(2) + Entry(0x9000, 7, 4, "0220") + Entry(0x9001, 0, 3, "wxyz") + U32(0);
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x0112, 3, 1, U16(1)), Entry(0x0110, 99, 7, "abcd"),
                                            Entry(0x010F, 2, 2, "A"), Entry(0x8769, 13, 1, U32(sub))},
                                           subDirectory))));
    // Each directory is read right after its pointer entry, and its entries record the pointer's
    // tag as their directory.
    std::vector<std::pair<int, int>> read;
    for (const auto& e : exif.Entries()) read.emplace_back(e.directory, e.tag);
    EXPECT_EQ(read, (std::vector<std::pair<int, int>>{
                        {0, 0x0112}, {0, 0x0110}, {0, 0x010F}, {0, 0x8769}, {0x8769, 0x9000}, {0x8769, 0x9001}}));
    // The unknown type's four field bytes are kept as they stood.
    EXPECT_EQ(exif.Find(kIfd0, 0x0110)->value, "abcd");
    EXPECT_EQ(exif.Find(kExifIfd, 0x9001)->value, "wxyz");

    // Written back, they stand as they were, and the pointer leads to its directory.
    ExifData back;
    ASSERT_TRUE(back.Parse(exif.BuildBlock()));
    EXPECT_TRUE(back.Equals(exif));
    // After the rebuild the unknown type and its count of 7 are still there.
    EXPECT_EQ(back.Find(kIfd0, 0x0110)->format, 99);
    EXPECT_EQ(back.Find(kIfd0, 0x0110)->count, 7u);
}

// "Abc\0" fits in the entry's 4-byte field. The 5-byte text lies at DataAfter(2) = 38.
TEST(ExifParser, ValuesUpToFourBytesLieInTheEntry) {
    std::uint32_t data = DataAfter(2);
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x010F, 2, 4, "Abc"s + '\0'), EntryAt(0x0110, 2, 5, data)},
                                           "Wxyz"s + '\0'))));
    EXPECT_EQ(exif.Entries()[0].value, "Abc\0"s);
    EXPECT_EQ(exif.Entries()[1].value, "Wxyz\0"s);
    // Each value's length matches what ValueSize gives for its format and count.
    for (const auto& e : exif.Entries()) EXPECT_EQ(e.value.size(), e.ValueSize());
}

// A description or comment holding the editor's note is dropped, including a comment behind the
// 8-byte ASCII prefix. Make holds only the start of the note and is kept.
TEST(ExifParser, SkipsImageEditorNotes) {
    std::string note = "File written by Adobe Photoshop 7.0"s + '\0';
    std::string comment = "ASCII\0\0\0"s + note;
    std::string shortNote = "File written by Adob";  // too short to be the note
    // DataAfter(4) = 62; the three texts lie one after another from there.
    std::uint32_t at = DataAfter(4);
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory(
        {EntryAt(0x010E, 2, std::uint32_t(note.size()), at),
         EntryAt(0x9286, 7, std::uint32_t(comment.size()), at + std::uint32_t(note.size())),
         EntryAt(0x010F, 2, std::uint32_t(shortNote.size()), at + std::uint32_t(note.size() + comment.size())),
         Entry(0x0112, 3, 1, U16(1))},
        note + comment + shortNote))));
    // Only Make and Orientation remain, in IFD0 order.
    ASSERT_EQ(exif.Entries().size(), 2u);
    EXPECT_EQ(exif.Entries()[0].tag, 0x010F);
    EXPECT_EQ(exif.Entries()[1].tag, 0x0112);
}

// IFD0 has 3 entries, so EXIF sits at 50. EXIF has 2 entries and ends at 80, where
// interoperability starts. That one-entry directory ends at 98, where GPS starts. GPS has one
// entry too, which puts IFD1 at 116.
TEST(ExifParser, ReadsDepthFirstAndTheThumbnailDirectoryApart) {
    // IFD0 -> EXIF (-> interoperability) and GPS; IFD0's link names an IFD1.
    std::uint32_t exifAt = 8 + 2 + 3 * 12 + 4;
    std::uint32_t interopAt = exifAt + 2 + 2 * 12 + 4;
    std::uint32_t gpsAt = interopAt + 2 + 12 + 4;
    std::uint32_t ifd1At = gpsAt + 2 + 12 + 4;
    std::string tiff = U16(3) + Entry(0x010F, 2, 2, "A") + Entry(0x8769, 4, 1, U32(exifAt)) +
                       Entry(0x8825, 4, 1, U32(gpsAt)) + U32(ifd1At) +
                       U16(2) + Entry(0x9000, 7, 4, "0220") + Entry(0xA005, 4, 1, U32(interopAt)) + U32(0) +
                       U16(1) + Entry(0x0001, 2, 4, "R98") + U32(0) +
                       U16(1) + Entry(0x0000, 1, 4, "\2\2\0\0"s) + U32(0) +
                       U16(1) + Entry(0x0103, 3, 1, U16(6)) + U32(0);
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(tiff)));
    std::vector<std::pair<int, int>> read;
    for (const auto& e : exif.Entries()) read.emplace_back(e.directory, e.tag);
    // Each pointer's directory, and interoperability inside EXIF, is read before the next IFD0
    // entry.
    EXPECT_EQ(read, (std::vector<std::pair<int, int>>{{0, 0x010F},
                                                      {0, 0x8769},
                                                      {0x8769, 0x9000},
                                                      {0x8769, 0xA005},
                                                      {0xA005, 0x0001},
                                                      {0, 0x8825},
                                                      {0x8825, 0x0000}}));
    // The IFD1 entries go to thumbnail.entries and not to Entries().
    ASSERT_EQ(exif.thumbnail.entries.size(), 1u);
    EXPECT_EQ(exif.thumbnail.entries[0].tag, 0x0103);
}

TEST(ExifParser, PointerLoopsStop) {
    // IFD0 points to an EXIF directory that points to itself and back to IFD0;
    // a GPS pointer leads to the EXIF directory a second time.
    std::uint32_t exifAt = DataAfter(2);
    std::string exifDirectory = U16(3) + Entry(0x9000, 7, 4, "0220") + Entry(0x8769, 4, 1, U32(exifAt)) +
                                Entry(0xA005, 4, 1, U32(8)) + U32(0);
    ExifData exif;
    ASSERT_TRUE(exif.Parse(Block(Directory({Entry(0x8769, 4, 1, U32(exifAt)), Entry(0x8825, 4, 1, U32(exifAt))},
                                           exifDirectory))));
    // 2 IFD0 entries plus 3 EXIF entries. The repeat visits through EXIF's own pointer, the GPS
    // pointer and the link back to IFD0 add nothing.
    EXPECT_EQ(exif.Entries().size(), 5u);  // each directory read once
}

TEST(ExifParser, DeepPointerChainsAreNotFollowedWithoutEnd) {
    // A thousand directories each pointing at the next one.
    std::string tiff;
    constexpr int kLevels = 1000;
    // Each directory takes 2 + 12 + 4 = 18 bytes, so directory i + 1 starts at 8 + 18(i + 1).
    for (int i = 0; i < kLevels; ++i) tiff += U16(1) + Entry(0x8769, 4, 1, U32(8 + 18 * (i + 1))) + U32(0);
    tiff += U16(0);
    ExifData exif;
    // The walk still succeeds, but stops after a few levels, which the bounds on the entry count
    // check.
    EXPECT_TRUE(exif.Parse(Block(tiff)));
    EXPECT_GT(exif.Entries().size(), 1u);
    EXPECT_LT(exif.Entries().size(), 10u);
}

TEST(ExifParser, OverlappingValuesCannotMultiplyMemory) {
    // 2000 entries all naming the same 20000-byte value: 40 MB from a 44 KB block.
    std::string value(20000, 'x');
    // DataAfter(2000) = 24014. Every entry names the same 20000 bytes there.
    std::vector<std::string> entries(2000, EntryAt(0x9C9B, 1, 20000, DataAfter(2000)));
    ExifData exif;
    // The total the entries claim must raise before the values are copied.
    EXPECT_THROW(exif.Parse(Block(Directory(entries, value))), JpegError);
}

TEST(ExifParser, EntriesMayShareOneValue) {
    // Three texts stored once: together they name more bytes than the block holds.
    std::string text = "Shared description, forty bytes long...";
    text.resize(40, '\0');
    std::vector<std::string> entries;
    for (std::uint16_t tag : {0x010E, 0x013B, 0x8298}) entries.push_back(EntryAt(tag, 2, 40, DataAfter(3)));
    std::string block = Block(Directory(entries, text));
    // Together the entries name 120 bytes, more than the block holds, and parsing must still
    // succeed.
    ASSERT_LT(block.size(), 3 * text.size());
    ExifData exif;
    ASSERT_TRUE(exif.Parse(block)) << exif.lastError;
    ASSERT_EQ(exif.Entries().size(), 3u);
    for (const auto& e : exif.Entries()) EXPECT_EQ(e.value, text);
}

// Every sample's block, cut short at many lengths and with bytes changed at
// random, parses or fails cleanly; run under the sanitizers this shows that
// no read leaves the block.
TEST(ExifParser, DamagedSampleBlocksNeverReadOutOfBounds) {
    // A fixed seed makes the random damage the same on every run.
    std::mt19937 random(12345);
    for (const auto& sample : AllSamples()) {
        // The payload of each sample's Exif APP1 segment.
        std::string block = ExifPayloadOf(testing_support::ReadFile(testing_support::TestDataPath(sample)));
        ASSERT_FALSE(block.empty()) << sample;
        // A JpegError is allowed, but whatever entries remain must have values of their ValueSize.
        auto parse = [](const std::string& bytes) {
            ExifData exif;
            try {
                exif.Parse(bytes);
            } catch (const JpegError&) {
            }
            for (const auto& e : exif.Entries()) EXPECT_EQ(e.value.size(), e.ValueSize());
        };
        // The step of 1 + size/400 gives about 400 prefix lengths per block.
        for (std::size_t length = 0; length < block.size(); length += 1 + block.size() / 400)
            parse(block.substr(0, length));
        for (int round = 0; round < 300; ++round) {
            std::string damaged = block;
            // Four bytes are changed within the first 600 bytes, or the whole block if it is
            // shorter, over 300 rounds.
            for (int i = 0; i < 4; ++i)
                damaged[random() % std::min<std::size_t>(damaged.size(), 600)] = char(random());
            parse(damaged);
        }
    }
}

}  // namespace
}  // namespace metadata
