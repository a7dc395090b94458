/*
 * Checks ReadPhotoExif, which takes a JPEG path, walks the file's header segments and fills an
 * ExifData, returning false for files it refuses. Each test writes crafted bytes or a sample into
 * a TempDir, reads it, and then checks the entries, the needsRewrite flag and the values returned
 * by the field getters. Samples are also parsed straight from their EXIF payload, so the file
 * reader can be compared with the block parser entry by entry. Where a test swaps the diagnostic
 * sink, it restores the sink before asserting, because the capturing lambda refers to a local
 * string.
 */
#include <gtest/gtest.h>

#include "metadata/exif_tags.h"
#include "metadata/jpeg_file.h"
#include "platform/diagnostics.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestDataPath;
using testing_support::WriteFile;

const std::string kSoi = "\xFF\xD8"s;
// Minimal image data: a frame header, a scan header, two scan bytes and EOI. Cases append it so
// the segment walk reaches image data after the parts under test.
const std::string kImage = Segment(0xC0, "\x08\0\x01\0\x01\x01\x01\x11\0"s) + Segment(0xDA, "\x01\x01\0\0\x3F\0"s) +
                           "\x12\x34\xFF\xD9"s;
// One-entry EXIF block with a four-byte NUL-ended ASCII value, read back below as "Abc" under
// kIfd0 tag 0x010F.
const std::string kCameraBlock = Block(Directory({Entry(0x010F, 2, 4, "Abc"s + '\0')}));

// The read result goes out through ok because the return value is the path. Every caller here
// ignores that path.
std::string ReadPhotoExifOf(const std::string& bytes, ExifData& exif, bool* ok) {
    TempDir dir;
    WriteFile(dir.File("photo.jpg"), bytes);
    *ok = ReadPhotoExif(dir.File("photo.jpg"), exif);
    return dir.File("photo.jpg");
}

// At least 20 samples must be present. For each one, the file reader must succeed and begin with
// exactly the entries of the directly parsed block, in the same order. Any entries beyond those
// are merged ones, and needsRewrite must be set exactly when such entries exist.
TEST(ReadPhotoExif, ReadsEverySample) {
    auto samples = AllSamples();
    ASSERT_GE(samples.size(), 20u);
    for (const auto& sample : samples) {
        ExifData exif;
        EXPECT_TRUE(ReadPhotoExif(TestDataPath(sample), exif)) << sample;
        ExifData direct;
        direct.Parse(ExifPayloadOf(ReadFile(TestDataPath(sample))));
        EXPECT_FALSE(direct.IsEmpty()) << sample;
        // The block's entries, then those merged from a comment (one sample has one).
        ASSERT_GE(exif.Entries().size(), direct.Entries().size()) << sample;
        EXPECT_EQ(exif.needsRewrite, exif.Entries().size() > direct.Entries().size()) << sample;
        for (const auto& entry : direct.Entries()) {
            // The index is the entry's position in direct, found by pointer difference. For
            // example, direct's third entry gives index 2 and is compared with exif's third entry.
            const ExifEntry& read = exif.Entries()[std::size_t(&entry - direct.Entries().data())];
            EXPECT_TRUE(read.tag == entry.tag && read.value == entry.value) << sample;
        }
    }
}

// Every case must be refused: an empty file, a non-JPEG signature, a bare SOI, cut markers and
// lengths, lengths below 2, a zero-length APP0, segments running past the end, an APP5 of 16385
// bytes, and one-byte COM or APP5 lengths.
TEST(ReadPhotoExif, BrokenFilesGiveFalse) {
    // A little-endian TIFF header whose first directory offset, 9000, lies past the end of the
    // block.
    std::string outOfRange = "Exif\0\0II"s + U16(42) + U32(9000);  // IFD0 out of reach
    std::string cases[] = {
        "",
        "\x89PNG\r\n\x1A\n"s,
        kSoi,
        kSoi + "\xFF"s,
        kSoi + "\xFF\xE1\0"s,
        kSoi + "\xFF\xE1\0\x01"s + kImage,              // a length below 2
        kSoi + "\xFF\xE0\0\0"s + kImage,
        kSoi + "\xFF\xE1\x10\0Exif\0\0II"s,              // runs past the end of the file
        kSoi + "\xFF\xE2\x10\0ICC"s,                     // a skipped segment too
        kSoi + Segment(0xE1, outOfRange) + kImage,
        kSoi + Segment(0xE5, std::string(16385, 'x')) + kImage,
        kSoi + "\xFF\xFE\0\x01"s + kImage,
        kSoi + "\xFF\xE5\0\x01"s + kImage,
    };
    for (const auto& file : cases) {
        ExifData exif;
        bool ok = true;
        ReadPhotoExifOf(file, exif, &ok);
        // Only the first 24 bytes are printed, so the large cases keep the failure message short.
        EXPECT_FALSE(ok) << testing::PrintToString(file.substr(0, 24));
    }
}

// Other readers read such photos with a warning; so does this one, and the
// photo stays listed and searchable with what can be read.
TEST(ReadPhotoExif, DamagedDirectoryPointerLosesOnlyItsDirectory) {
    std::string keyword = "k\0\0\0"s;  // "k" as the XP tags hold it
    // The pointer entry aims at offset 9000, beyond the block. The keyword entry holds four bytes
    // inline, and the ASCII entry's six bytes sit after the directory. Only the pointed-to
    // directory is lost: all three entries still count.
    std::string block = Block(Directory({Entry(0x8769, 4, 1, U32(9000)), Entry(0x9C9E, 1, 4, keyword),
                                         EntryAt(0x010F, 2, 6, DataAfter(3))},
                                        "Canon\0"s));
    ExifData exif;
    bool ok = false;
    ReadPhotoExifOf(kSoi + Segment(0xE1, block) + kImage, exif, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(exif.GetAscii(kIfd0, 0x010F), "Canon");
    EXPECT_EQ(exif.GetKeywords(), "k");
    EXPECT_EQ(exif.Entries().size(), 3u);
}

// The missing file must both return false and produce exactly one diagnostic line naming the path.
TEST(ReadPhotoExif, MissingFileIsReportedOnTheDiagnosticOutput) {
    std::string lines;
    platform::SetDiagnosticSink([&](std::string_view text) { lines += text; });
    TempDir dir;
    ExifData exif;
    EXPECT_FALSE(ReadPhotoExif(dir.File("absent.jpg"), exif));
    platform::SetDiagnosticSink({});
    EXPECT_EQ(lines, "Can't open " + dir.File("absent.jpg") + "\n");
}

// Every case must read true, with this many entries. XMP APP1, fill bytes and a second SOI are
// passed over. Two EXIF blocks merge into 2 entries. An APP1 with an unknown byte order is
// rejected while the file still reads, with 0 entries.
TEST(ReadPhotoExif, WalksPastWhatItDoesNotNeed) {
    std::string xmp = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>"s;
    struct Case {
        const char* name;
        std::string file;
        std::size_t entries;
    } cases[] = {
        {"no APP1", kSoi + Segment(0xE0, "JFIF\0\1\1"s) + kImage, 0},
        {"XMP first", kSoi + Segment(0xE1, xmp) + Segment(0xE1, kCameraBlock) + kImage, 1},
        {"two EXIF blocks", kSoi + Segment(0xE1, kCameraBlock) + Segment(0xE1, kCameraBlock) + kImage, 2},
        {"second SOI", kSoi + kSoi + Segment(0xE1, kCameraBlock) + kImage, 1},
        {"fill bytes", kSoi + "\xFF\xFF\xFF"s + Segment(0xE1, kCameraBlock) + kImage, 1},
        {"ends at EOI", kSoi + Segment(0xE1, kCameraBlock) + "\xFF\xD9"s, 1},
        {"rejected block", kSoi + Segment(0xE1, "Exif\0\0XX"s) + kImage, 0},
    };
    for (const auto& c : cases) {
        ExifData exif;
        bool ok = false;
        ReadPhotoExifOf(c.file, exif, &ok);
        EXPECT_TRUE(ok) << c.name;
        EXPECT_EQ(exif.Entries().size(), c.entries) << c.name;
    }
}

// A photo whose editor added its own block beside the camera's, in the other
// byte order: both read right, in the first block's order.
TEST(ReadPhotoExif, SecondBlockOfTheOtherByteOrderReadsRight) {
    // Big-endian block: a type-3 value of 6 and a type-5 value of 300 and 1 stored after the
    // directory. Read after the little-endian camera block, the values are re-encoded in the first
    // block's order. For example, 300 as 00 00 01 2C becomes 2C 01 00 00.
    bool big = true;
    std::string motorola = Block(Directory({Entry(0x0112, 3, 1, U16(6, big), big),
                                            Entry(0x011A, 5, 1, U32(DataAfter(2), big), big)},
                                           U32(300, big) + U32(1, big), big),
                                 big);
    ExifData exif;
    bool ok = false;
    ReadPhotoExifOf(kSoi + Segment(0xE1, kCameraBlock) + Segment(0xE1, motorola) + kImage, exif, &ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(exif.IsBigEndian());
    EXPECT_EQ(exif.GetAscii(kIfd0, 0x010F), "Abc");
    ASSERT_TRUE(exif.Find(kIfd0, 0x0112));
    EXPECT_EQ(exif.Find(kIfd0, 0x0112)->value, U16(6));
    ASSERT_TRUE(exif.Find(kIfd0, 0x011A));
    EXPECT_EQ(exif.Find(kIfd0, 0x011A)->value, U32(300) + U32(1));
}

// Bytes between SOI and APP1 must give exactly one warning on stderr, and the block after them
// must still be read.
TEST(ReadPhotoExif, WarnsAboutGarbageBetweenSegments) {
    testing::internal::CaptureStderr();
    ExifData exif;
    bool ok = false;
    ReadPhotoExifOf(kSoi + "junk"s + Segment(0xE1, kCameraBlock) + kImage, exif, &ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: garbage data found in JPEG file\n");
    EXPECT_TRUE(ok);
    EXPECT_EQ(exif.Entries().size(), 1u);
}

TEST(ReadPhotoExif, TakesFieldsFromTheOlderSegments) {
    // APP5 text block of tab-led "Name: value" lines. It is given with a trailing NUL in the third
    // case and without one below, so both forms must read.
    std::string info = "Nabrel Vantelo Info\n\tKeywords: Sea\n\tCaption: From the block\n\t"
                       "Needs work: true\n\tOriginal file name: DSC01.JPG\n\t"s;
    struct Case {
        const char* name;
        std::string segments;
        std::optional<std::string> caption;
    } cases[] = {
        {"comment", Segment(0xFE, "Line one\r\nLine two"), "Line one\nLine two"},
        {"editor's comment", Segment(0xFE, "File written by Adobe Photoshop\xA8 5.0"s), std::nullopt},
        {"block before comment", Segment(0xE5, info + '\0') + Segment(0xFE, "Comment"), "From the block"},
    };
    // A COM comment becomes the caption with CRLF folded to LF. A comment naming the editing
    // program gives no caption. An APP5 caption wins over a COM comment. needsRewrite and
    // Normalize must both be true exactly when such a caption was taken.
    for (const auto& c : cases) {
        ExifData exif;
        bool ok = false;
        ReadPhotoExifOf(kSoi + Segment(0xE1, kCameraBlock) + c.segments + kImage, exif, &ok);
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(exif.GetCaption(), c.caption) << c.name;
        EXPECT_EQ(exif.needsRewrite, c.caption.has_value()) << c.name;
        EXPECT_EQ(exif.Normalize(), c.caption.has_value()) << c.name;
    }
    // The APP5 block alone also supplies keywords, the needs-work flag and the original file name.
    ExifData exif;
    bool ok = false;
    ReadPhotoExifOf(kSoi + Segment(0xE5, info) + kImage, exif, &ok);
    EXPECT_EQ(exif.GetKeywords(), "Sea");
    EXPECT_EQ(exif.GetNeedsWork(), true);
    EXPECT_EQ(exif.GetOriginalFileName(), "DSC01.JPG");

    // A block that has a caption keeps it; the comment stays a comment.
    ExifData captioned;
    captioned.SetCaption("Own caption");
    std::string block = captioned.BuildBlock();
    ReadPhotoExifOf(kSoi + Segment(0xE1, block) + Segment(0xFE, "Comment") + kImage, exif, &ok);
    EXPECT_EQ(exif.GetCaption(), "Own caption");
    EXPECT_FALSE(exif.Normalize());
}

// sos is the offset of the last segment HeaderSegments lists. Each cut must read true only when at
// least sos + 2 bytes remain. For example, with sos = 600, a cut at 601 fails and a cut at 602
// reads.
TEST(ReadPhotoExif, FileCutShortFailsUntilTheImageDataStarts) {
    for (const char* sample : {"cameras/Nikon_D70.jpg", "orientation/landscape_1.jpg"}) {
        std::string file = ReadFile(TestDataPath(sample));
        std::size_t sos = HeaderSegments(file).back().offset;
        TempDir dir;
        for (std::size_t cut : CutLengths(file, sos + 8)) {
            WriteFile(dir.File("cut.jpg"), std::string_view(file).substr(0, cut));
            ExifData exif;
            EXPECT_EQ(ReadPhotoExif(dir.File("cut.jpg"), exif), cut >= sos + 2) << sample << " cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace metadata
