/*
 * Checks WritePhotoExif, which replaces a JPEG's EXIF APP1 block with one built from an ExifData.
 * It must keep the other header segments, and every byte from the frame header on, as they stand.
 * Tests build files from the constants below or copy samples into a TempDir, write, then compare
 * markers and payloads from HeaderSegments before and after, and read the result back with
 * ReadPhotoExif. A refusal is checked three ways together: false is returned, the file's bytes are
 * unchanged, and FolderNames shows no temporary file left beside it. Diagnostics go to a sink or
 * to stderr, and each sink is reset before the test ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

#include "metadata/exif_tags.h"
#include "metadata/jpeg_file.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;
using testing_support::CopyTestData;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TestDataPath;
using testing_support::WriteFile;
using testing_support::FolderNames;

const std::string kSoi = "\xFF\xD8"s;
// A 65-byte 0xDB segment, used as a header segment whose position the writer must keep.
const std::string kTables = Segment(0xDB, std::string(65, '\x01'));
const std::string kFrame = Segment(0xC0, "\x08\0\x01\0\x01\x01\x01\x11\0"s);
// The scan data holds a stuffed FF 00 pair before EOI. Tests check that the file still ends with
// these bytes unchanged.
const std::string kScan = Segment(0xDA, "\x01\x01\0\0\x3F\0"s) + "\x12\xFF\x00\x34\xFF\xD9"s;
const std::string kImage = kFrame + kScan;
const std::string kXmp = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta><rdf:RDF/></x:xmpmeta>"s;


// Reduces a segment list to its markers so that whole layouts compare as one vector.
std::vector<int> MarkersOf(const std::vector<SegmentInfo>& segments) {
    std::vector<int> markers;
    for (const auto& s : segments) markers.push_back(s.marker);
    return markers;
}

std::vector<int> Markers(std::string_view file) { return MarkersOf(HeaderSegments(file)); }

// Drops the XMP APP1 and Photoshop 0xED segments, which the writer rebuilds. The remaining
// segments then line up one to one before and after a write.
std::vector<SegmentInfo> WithoutCopies(std::vector<SegmentInfo> segments) {
    std::erase_if(segments, [](const SegmentInfo& s) {
        return (s.marker == 0xE1 && s.payload.starts_with("http://ns.adobe.com/xap/1.0/\0"sv)) ||
               (s.marker == 0xED && s.payload.starts_with("Photoshop 3.0\0"sv));
    });
    return segments;
}

// The new fields, with text no 8-bit code page holds.
void SetFields(ExifData& exif) {
    exif.SetKeywords("Strand;Ærø;東京");
    // The CRLF must come back exactly as written, since this caption lives in the EXIF block and
    // not in a COM comment.
    exif.SetCaption("Café au bord de l'eau\r\nZweite Zeile ✓");
    exif.SetGrade("★★");
    exif.SetOriginalFileName("Größe_01.jpg");
}

// For every sample, a read, a change of four fields and a write must leave the layout intact with
// the copies removed. The EXIF payload must equal BuildBlock, and every other payload and the
// bytes from the frame header on must be unchanged.
TEST(WritePhotoExif, ReplacesOnlyTheExifBlockOfEverySample) {
    TempDir dir;
    for (const auto& sample : AllSamples()) {
        std::string path = CopyTestData(sample, dir.File("photo.jpg"));
        std::string before = ReadFile(path);
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(path, exif)) << sample;
        SetFields(exif);
        ASSERT_TRUE(WritePhotoExif(path, exif)) << sample;
        std::string after = ReadFile(path);

        // The XMP and IPTC copies are rebuilt (another test reads them); every other segment stays.
        auto old = WithoutCopies(HeaderSegments(before)), now = WithoutCopies(HeaderSegments(after));
        ASSERT_EQ(MarkersOf(now), MarkersOf(old)) << sample;
        // Whatever copies the sample had, exactly two exist after the write, since SetFields gives
        // the copies keywords and a caption to carry.
        EXPECT_EQ(HeaderSegments(after).size() - now.size(), 2u) << sample;
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (old[i].payload.starts_with("Exif\0\0"sv)) EXPECT_EQ(now[i].payload, exif.BuildBlock()) << sample;
            else EXPECT_EQ(now[i].payload, old[i].payload) << sample << " segment " << i;
        }
        EXPECT_EQ(after.substr(FrameHeaderOffset(after)), before.substr(FrameHeaderOffset(before))) << sample;

        ExifData back;
        ASSERT_TRUE(ReadPhotoExif(path, back));
        EXPECT_EQ(back.GetKeywords(), "Strand;Ærø;東京");
        EXPECT_EQ(back.GetCaption(), "Café au bord de l'eau\r\nZweite Zeile ✓");
        EXPECT_EQ(back.GetGrade(), "★★");
        EXPECT_EQ(back.GetOriginalFileName(), "Größe_01.jpg");
        // A file just written must need no further normalizing, and only photo.jpg may remain in
        // the folder.
        EXPECT_FALSE(back.Normalize()) << sample;
        EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"photo.jpg"});
    }
}

// With no EXIF block, the new one goes directly before the frame header, so after kTables it lands
// at index 2. An existing block is replaced in place, and a second one is dropped. XMP packets
// stay where they were. If the frame header comes first, the block goes before it, and everything
// after the frame header is copied as is.
TEST(WritePhotoExif, PlacesTheBlockAndKeepsOtherApp1Segments) {
    std::string camera = Segment(0xE1, Block(Directory({Entry(0x010F, 2, 4, "Old"s + '\0')})));
    std::string jfif = Segment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0"s);
    std::string comment = Segment(0xFE, "a comment");
    struct Case {
        const char* name;
        std::string file;
        std::vector<int> markers;
        std::size_t blockIndex;  // which segment holds the new block
    } cases[] = {
        {"no APP1: before the frame header", kSoi + jfif + kTables + kImage, {0xE0, 0xDB, 0xE1, 0xC0, 0xDA}, 2},
        {"XMP after EXIF", kSoi + jfif + camera + Segment(0xE1, kXmp) + kImage, {0xE0, 0xE1, 0xE1, 0xC0, 0xDA}, 1},
        {"XMP before EXIF", kSoi + Segment(0xE1, kXmp) + camera + kImage, {0xE1, 0xE1, 0xC0, 0xDA}, 1},
        {"second EXIF dropped", kSoi + camera + comment + camera + kImage, {0xE1, 0xFE, 0xC0, 0xDA}, 0},
        {"only XMP", kSoi + Segment(0xE1, kXmp) + kTables + kImage, {0xE1, 0xDB, 0xE1, 0xC0, 0xDA}, 2},
        // The frame header and what follows it up to the scan stay as they stand.
        {"XMP after the frame header", kSoi + kFrame + Segment(0xE1, kXmp) + kTables + kScan,
         {0xE1, 0xC0, 0xE1, 0xDB, 0xDA}, 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("p.jpg"), c.file);
        // No keywords or caption: the XMP packet has nothing to take up.
        ExifData exif;
        exif.SetGrade("New");
        ASSERT_TRUE(WritePhotoExif(dir.File("p.jpg"), exif)) << c.name;
        std::string after = ReadFile(dir.File("p.jpg"));
        EXPECT_EQ(Markers(after), c.markers) << c.name;
        auto segments = HeaderSegments(after);
        EXPECT_EQ(segments[c.blockIndex].payload, exif.BuildBlock()) << c.name;
        for (const auto& s : segments) {
            // Any APP1 that is not EXIF must still be the original packet.
            if (s.marker == 0xE1 && !s.payload.starts_with("Exif\0\0"sv)) {
                EXPECT_EQ(s.payload, kXmp) << c.name;
            }
        }
        EXPECT_TRUE(after.ends_with(kScan)) << c.name;
    }
}

// An XMP packet is spliced in at segment index 2 of the sample. Reading must still equal the
// direct parse, so the packet adds nothing. After a grade is written, the layout and the packet,
// with its own rating, stay byte for byte.
TEST(WritePhotoExif, KeepsTheXmpPacketOfASample) {
    // A camera sample with an XMP packet added after its EXIF block, as an
    // editing program would leave it.
    std::string sample = ReadFile(TestDataPath("cameras/Canon_40D.jpg"));
    std::size_t afterExif = HeaderSegments(sample)[2].offset;  // SOI, APP0, APP1, then this
    std::string xmp = "http://ns.adobe.com/xap/1.0/\0"s +
                      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-"
                      "syntax-ns#'><rdf:Description xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='4'/>"
                      "</rdf:RDF></x:xmpmeta>";
    std::string withXmp = sample.substr(0, afterExif) + Segment(0xE1, xmp) + sample.substr(afterExif);
    TempDir dir;
    WriteFile(dir.File("xmp.jpg"), withXmp);
    ExifData exif;
    ASSERT_TRUE(ReadPhotoExif(dir.File("xmp.jpg"), exif));
    ExifData direct;
    direct.Parse(ExifPayloadOf(sample));
    EXPECT_TRUE(exif.Equals(direct));
    exif.SetGrade("Rated");
    ASSERT_TRUE(WritePhotoExif(dir.File("xmp.jpg"), exif));
    std::string after = ReadFile(dir.File("xmp.jpg"));
    EXPECT_EQ(Markers(after), Markers(withXmp));
    EXPECT_TRUE(HeaderSegments(after)[2].payload == xmp);
    EXPECT_EQ(after.substr(FrameHeaderOffset(after)), withXmp.substr(FrameHeaderOffset(withXmp)));
}

// Even an empty ExifData gets a block. Stray bytes and fill bytes after SOI are dropped with one
// warning, and the new APP1 goes before the frame header, after the tables.
TEST(WritePhotoExif, DropsGarbageAndFillBytes) {
    TempDir dir;
    WriteFile(dir.File("p.jpg"), kSoi + "xyz"s + "\xFF\xFF\xFF"s + kTables + kImage);
    ExifData exif;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(WritePhotoExif(dir.File("p.jpg"), exif));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: garbage data found in JPEG file\n");
    EXPECT_EQ(ReadFile(dir.File("p.jpg")), kSoi + kTables + Segment(0xE1, exif.BuildBlock()) + kImage);
}

// With the photo read-only, the write fails with this exact message, which has no trailing
// newline. Content, mode bits and folder stay as they were.
TEST(WritePhotoExif, ReadOnlyPhotoIsLeftAlone) {
    TempDir dir;
    std::string path = CopyTestData("cameras/Canon_40D.jpg", dir.File("photo.jpg"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    std::string lines;
    platform::SetDiagnosticSink([&](std::string_view text) { lines += text; });
    ExifData exif;
    ASSERT_TRUE(ReadPhotoExif(path, exif));
    SetFields(exif);
    EXPECT_FALSE(WritePhotoExif(path, exif));
    platform::SetDiagnosticSink({});
    EXPECT_EQ(lines, "Error removing old file (might be read-only)");
    EXPECT_EQ(ReadFile(path), ReadFile(TestDataPath("cameras/Canon_40D.jpg")));
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(path, status));
    EXPECT_EQ(status.mode & 07777, 0444u);
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"photo.jpg"});
}

// A file already named photo.jpg.tmp must keep its content while the write still succeeds. The
// writer therefore cannot have used that name for its own temporary file.
TEST(WritePhotoExif, NeverTouchesAnExistingTemporaryName) {
    TempDir dir;
    std::string path = CopyTestData("cameras/Pentax_K10D.jpg", dir.File("photo.jpg"));
    WriteFile(path + ".tmp", "someone else's file");
    ExifData exif;
    ASSERT_TRUE(ReadPhotoExif(path, exif));
    exif.SetGrade("A");
    ASSERT_TRUE(WritePhotoExif(path, exif));
    EXPECT_EQ(ReadFile(path + ".tmp"), "someone else's file");
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"photo.jpg", "photo.jpg.tmp"}));
    ExifData back;
    ASSERT_TRUE(ReadPhotoExif(path, back));
    EXPECT_EQ(back.GetGrade(), "A");
}

// The oversized caption must be refused with a "too large" diagnostic, and the photo and folder
// must stay as they were.
TEST(WritePhotoExif, BlockTooLargeForItsSegmentIsRefused) {
    TempDir dir;
    std::string path = CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File("photo.jpg"));
    ExifData exif;
    ASSERT_TRUE(ReadPhotoExif(path, exif));
    // 20000 characters: 40 KB in each of XPComment and UserComment.
    exif.SetCaption(std::string(20000, 'a') + "é");
    std::string lines;
    platform::SetDiagnosticSink([&](std::string_view text) { lines += text; });
    EXPECT_FALSE(WritePhotoExif(path, exif));
    platform::SetDiagnosticSink({});
    EXPECT_NE(lines.find("too large"), std::string::npos);
    EXPECT_EQ(ReadFile(path), ReadFile(TestDataPath("cameras/Sony_HDR-HC3.jpg")));
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"photo.jpg"});

    // Just below the limit still fits: values start on word boundaries, so
    // the largest block is one byte short of the segment's limit.
    ExifData small;
    // room is what an empty block leaves below 65533, the largest payload a 16-bit length that
    // counts itself allows. The text takes room minus two 12-byte entries and 2 more bytes, giving
    // a block of exactly 65532.
    std::size_t room = 65533 - small.BuildBlock().size();
    small.SetText(kExifIfd, 0x9C9B, std::string(room - 2 * 12 - 2, 'x'));  // one entry plus the EXIF pointer
    ASSERT_EQ(small.BuildBlock().size(), 65532u);
    EXPECT_TRUE(WritePhotoExif(path, small));
    EXPECT_EQ(HeaderSegments(ReadFile(path))[1].payload.size(), 65532u);
}

// Each case must be refused unchanged. They cover an empty file, a GIF signature, a scan before
// any frame header, a file ending after APP1, an APP1 of length 1, a DQT of length 0, and an APP2
// running past the end.
TEST(WritePhotoExif, BrokenFilesAreLeftUnchanged) {
    std::string camera = Segment(0xE1, Block(Directory({})));
    std::string cases[] = {
        "",
        "GIF89a"s,
        kSoi + camera + Segment(0xDA, "\x01\x01\0\0\x3F\0"s) + "\x12\xFF\xD9"s,  // SOS before any frame header
        kSoi + camera,
        kSoi + "\xFF\xE1\0\x01"s + kImage,
        kSoi + "\xFF\xDB\0\0"s + kImage,
        kSoi + "\xFF\xE2\x20\0ICC_PROFILE"s,
    };
    for (const auto& file : cases) {
        TempDir dir;
        WriteFile(dir.File("p.jpg"), file);
        ExifData exif;
        exif.SetCaption("x");
        EXPECT_FALSE(WritePhotoExif(dir.File("p.jpg"), exif)) << testing::PrintToString(file.substr(0, 16));
        EXPECT_EQ(ReadFile(dir.File("p.jpg")), file);
        EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"p.jpg"});
    }
}

// The writer copies from the frame header on as it stands, but a file cut
// short before its image data would not read back: such a photo is refused.
TEST(WritePhotoExif, FileCutShortIsWrittenOnlyOnceItReadsBack) {
    std::string file = ReadFile(TestDataPath("cameras/Nikon_D70.jpg"));
    std::size_t sos = HeaderSegments(file).back().offset;
    TempDir dir;
    // A no-op sink silences the refusal messages, and it is reset after the loop.
    platform::SetDiagnosticSink([](std::string_view) {});
    for (std::size_t cut : CutLengths(file, sos + 8)) {
        std::string shortFile = file.substr(0, cut);
        WriteFile(dir.File("cut.jpg"), shortFile);
        ExifData exif;
        exif.SetCaption("x");
        bool written = WritePhotoExif(dir.File("cut.jpg"), exif);
        // The pass mark is sos + 2, the same one the reader test uses. A refused file must be left
        // exactly as the cut wrote it.
        EXPECT_EQ(written, cut >= sos + 2) << cut;
        if (!written) {
            EXPECT_TRUE(ReadFile(dir.File("cut.jpg")) == shortFile) << cut;
        }
        EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"cut.jpg"});
    }
    platform::SetDiagnosticSink({});
}

TEST(WritePhotoExif, DamagedHeadersFailCleanly) {
    // Bytes changed at random in the header segments: a rewrite either
    // succeeds or leaves the photo exactly as it was, and never leaves a
    // temporary file behind.
    std::mt19937 random(99);
    TempDir dir;
    testing::internal::CaptureStderr();  // garbage warnings
    for (const char* sample :
         {"cameras/Canon_40D.jpg", "cameras/Fujifilm_FinePix_E500.jpg", "orientation/portrait_6.jpg"}) {
        std::string file = ReadFile(TestDataPath(sample));
        std::size_t header = FrameHeaderOffset(file);
        for (int round = 0; round < 40; ++round) {
            std::string damaged = file;
            // Positions fall in [2, header), so SOI and everything from the frame header on are
            // never hit. Each sample gets three bytes per round over 40 rounds.
            for (int i = 0; i < 3; ++i) damaged[2 + random() % (header - 2)] = char(random());
            WriteFile(dir.File("d.jpg"), damaged);
            ExifData exif;
            // The read result is ignored. The write is tried on whatever the read left in exif.
            ReadPhotoExif(dir.File("d.jpg"), exif);
            exif.SetCaption("x");
            if (!WritePhotoExif(dir.File("d.jpg"), exif)) {
                EXPECT_TRUE(ReadFile(dir.File("d.jpg")) == damaged) << sample << " round " << round;
            }
            EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"d.jpg"});
        }
    }
    // Ends the capture. The warnings are discarded.
    testing::internal::GetCapturedStderr();
}

TEST(WritePhotoExif, StraySecondSoiIsPassedOverAsTheReaderPassesOverIt) {
    // A stray SOI has no length. Taken to have one, the bytes after it were
    // copied as a segment that hid an EOI, and the reader stopped there
    // before the new block: the save reported success and lost its fields.
    std::string camera = Segment(0xE1, Block(Directory({Entry(0x010F, 2, 4, "Old"s + '\0')})));
    struct Case {
        const char* name;
        std::string file;
        std::string tail;  // kept as it stands after the new header
    } cases[] = {
        {"hidden EOI", kSoi + kSoi + "\0\x04\xFF\xD9"s + kTables + kImage, kTables + kImage},
        {"before the block", kSoi + kSoi + camera + kTables + kImage, kImage},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.File("p.jpg");
        WriteFile(path, c.file);
        ExifData exif;
        exif.SetGrade("A");
        testing::internal::CaptureStderr();  // the garbage warning
        ASSERT_TRUE(WritePhotoExif(path, exif)) << c.name;
        ExifData back;
        ASSERT_TRUE(ReadPhotoExif(path, back)) << c.name;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(back.GetGrade(), "A") << c.name;
        std::string after = ReadFile(path);
        EXPECT_TRUE(after.ends_with(c.tail)) << c.name;
        // Before the tail, no SOI may appear past offset 0, so the stray SOI must have been
        // dropped.
        EXPECT_EQ(after.substr(0, after.size() - c.tail.size()).find(kSoi, 2), std::string::npos) << c.name;
    }
}

TEST(WritePhotoExif, HeaderWithAStuffedZeroIsLeftAlone) {
    // 0xFF 0x00 is no marker: the JPEG library drops it and looks on, while
    // the segment walk would read a length after it. Each case is a file the
    // walk once took for sound, with the image data then moved or lost.
    std::string frame = Segment(0xC0, "\x08\0\x01\0\x01\x01\x01\x11\0"s);
    std::string jfif = Segment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0"s);
    // Writes FF 00 and then a big-endian value of bytes + 2, which the walk would take as a length
    // covering the next bytes. For example, hiding(2) gives FF 00 00 04, which covers "xx".
    auto hiding = [](std::size_t bytes) { return "\xFF\x00"s + char((bytes + 2) >> 8) + char((bytes + 2) & 0xFF); };
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"after a segment", kSoi + jfif + hiding(2) + "xx" + kTables + kImage},
        {"after fill bytes", kSoi + jfif + "\xFF\xFF\xFF"s + hiding(2) + "xx" + kTables + kImage},
        {"after stray bytes", kSoi + "zz"s + hiding(2) + "xx" + kTables + kImage},
        {"hiding the frame header", kSoi + kTables + hiding(frame.size()) + frame + kImage},
        {"hiding a stray SOI", kSoi + hiding(2) + kSoi + jfif + kTables + kImage},
        {"hiding every frame header", kSoi + hiding(kTables.size() + frame.size()) + kTables + frame + "\xFF\xD9"s},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.File("p.jpg");
        WriteFile(path, c.file);
        ExifData exif;
        exif.SetCaption("Lost");
        testing::internal::CaptureStderr();  // garbage warnings
        // Every case must be refused, with the file and folder left exactly as they were.
        EXPECT_FALSE(WritePhotoExif(path, exif)) << c.name;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ReadFile(path) == c.file) << c.name;
        EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"p.jpg"}) << c.name;
    }
}

TEST(WritePhotoExif, PhotoWhoseFieldsWouldNotReadBackIsLeftAlone) {
    // The reader refuses a legacy APP5 block over 16 KiB; fields written
    // beside one could never be read, so the photo is not replaced.
    TempDir dir;
    std::string path = dir.File("p.jpg");
    std::string file = kSoi + Segment(0xE5, std::string(16385, 'x')) + kTables + kImage;
    WriteFile(path, file);
    std::string lines;
    platform::SetDiagnosticSink([&](std::string_view text) { lines += text; });
    ExifData exif;
    exif.SetCaption("Lost");
    EXPECT_FALSE(WritePhotoExif(path, exif));
    platform::SetDiagnosticSink({});
    // The message names the path and ends with a newline, unlike the read-only message.
    EXPECT_EQ(lines, "The rewritten photo does not read back: " + path + "\n");
    EXPECT_TRUE(ReadFile(path) == file);
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"p.jpg"});
}

// A missing file is reported with the same message the reader uses, and the folder must stay
// empty, so no file or temporary is created.
TEST(WritePhotoExif, MissingFileIsReported) {
    TempDir dir;
    std::string lines;
    platform::SetDiagnosticSink([&](std::string_view text) { lines += text; });
    ExifData exif;
    EXPECT_FALSE(WritePhotoExif(dir.File("gone.jpg"), exif));
    platform::SetDiagnosticSink({});
    EXPECT_EQ(lines, "Can't open " + dir.File("gone.jpg") + "\n");
    EXPECT_TRUE(FolderNames(dir).empty());
}

}  // namespace
}  // namespace metadata
