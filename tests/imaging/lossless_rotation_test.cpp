/*
 * Checks RotateJpegFile, which turns a JPEG file in place by quarter turns, against
 * /usr/bin/jpegtran with -perfect as the oracle: each turn must match jpegtran's output byte for
 * byte, or be refused with the file unchanged. Photos come from camera samples, from MakeJpeg
 * patterns, or from a camera's APPn segments spliced onto a pattern's tables and scan. Other tests
 * check that metadata segments, the file mode, the modification time and neighbouring files
 * survive, and that four right turns give back the same decoded pixels. They also check that each
 * failure leaves one file with its old bytes and mode, plus the exact diagnostic text that a
 * DiagnosticLines collects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "imaging/jpeg_decoder.h"
#include "imaging/lossless_rotation.h"
#include "platform/diagnostics.h"
#include "tests/support/diagnostic_lines.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Every pixel differs from its neighbours, so a block put in the wrong place shows.
std::string PatternJpeg(int width, int height) {
    JpegOptions options;
    options.fullChroma = false;  // 4:2:0 as cameras write: 16 x 16 MCUs
    // The callback writes three channels; the fourth slot of out is left alone for a colour photo.
    return MakeJpeg(
        width, height, JpegKind::Colour,
        [](int x, int y, std::uint8_t out[4]) {
            out[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            out[1] = static_cast<std::uint8_t>(x * y);
            out[2] = static_cast<std::uint8_t>(255 - y * 5);
        },
        options);
}


// The APPn and COM segments before the first scan, each whole with its marker.
std::vector<std::string> MetadataSegments(const std::string& jpeg) {
    // Starts after SOI and stops at start of scan or at the first byte that is not 0xFF. Each
    // length is big-endian and counts its own two bytes, so a segment spans 2 + length bytes; only
    // APP0 to APP15 and COM are kept.
    std::vector<std::string> segments;
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[pos]) == 0xFF) {
        int marker = static_cast<unsigned char>(jpeg[pos + 1]);
        if (marker == 0xDA) break;
        std::size_t length = static_cast<unsigned char>(jpeg[pos + 2]) * 256u + static_cast<unsigned char>(jpeg[pos + 3]);
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) segments.push_back(jpeg.substr(pos, 2 + length));
        pos += 2 + length;
    }
    return segments;
}

std::string Segment(int marker, const std::string& payload) {
    // The length covers the payload plus its own two bytes: "vendor block" has 12 bytes, so the
    // length bytes are 0x00 0x0E.
    std::size_t length = payload.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
           payload;
}

// jpegtran's turn of the file, or nullopt when it refuses it as not perfect.
std::optional<std::string> JpegtranPerfect(const TempDir& dir, const std::string& source, int angle) {
    std::string out = dir.File("jpegtran.jpg");
    // -copy all keeps every extra marker, and -perfect makes jpegtran fail rather than drop
    // partial edge blocks; both paths are single-quoted and its error output is discarded.
    std::string command = "/usr/bin/jpegtran -copy all -perfect -rotate " + std::to_string(angle) + " -outfile '" +
                          out + "' '" + source + "' 2>/dev/null";
    // Any nonzero exit, including a refusal under -perfect, counts as no turn.
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return ReadFile(out);
}

// Where the first segment after the APPn ones starts.
std::size_t AfterAppSegments(const std::string& jpeg) {
    std::size_t pos = 2;
    // Reads each APPn length big-endian and skips 2 + length bytes until the next marker is not
    // APP0 to APP15. The file must start with SOI and have a segment after its APPn run.
    while (static_cast<unsigned char>(jpeg[pos + 1]) >= 0xE0 && static_cast<unsigned char>(jpeg[pos + 1]) <= 0xEF)
        pos += 2 + static_cast<unsigned char>(jpeg[pos + 2]) * 256u + static_cast<unsigned char>(jpeg[pos + 3]);
    return pos;
}

// A camera's header segments (JFIF, EXIF, APP2) on pixels of whole 16 x 16 blocks.
std::string CameraPhotoOfWholeBlocks() {
    std::string camera = ReadFile(TestDataPath("cameras/Canon_40D.jpg"));
    std::string pixels = PatternJpeg(64, 48);
    // Keeps the camera's SOI and APPn segments, and takes the pattern from its first non-APPn
    // segment on (tables, frame, scan), dropping any APPn the pattern had. 64 x 48 at 4:2:0 is 4 x
    // 3 whole 16 x 16 MCUs, and the metadata test expects all three angles to succeed on it.
    return camera.substr(0, AfterAppSegments(camera)) + pixels.substr(AfterAppSegments(pixels));
}

// Inserts segments after the APPn segments a camera wrote, where editors add theirs.
std::string WithSegments(const std::string& jpeg, const std::string& extra) {
    std::size_t pos = AfterAppSegments(jpeg);
    // The new segments go just before the first non-APPn segment: after the camera's APPn segments
    // and ahead of the tables.
    return jpeg.substr(0, pos) + extra + jpeg.substr(pos);
}

struct timespec ModifiedTime(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // Returns the modification time with nanoseconds; if stat fails, the test records a failure
    // and the time is all zeros.
    return st.st_mtim;
}


struct OracleCase {
    const char* name;
    std::function<std::string()> photo;
};

// Four photos times three angles make twelve runs, which the totals in the next test count.
const OracleCase kOracleCases[] = {
    {"camera, whole blocks", CameraPhotoOfWholeBlocks},
    // 480 x 360 at 4:2:0: only the left turn brings no partial block row up or left.
    {"camera, partial row", [] { return ReadFile(TestDataPath("cameras/Canon_PowerShot_S40.jpg")); }},
    // 100 x 68 at 4:4:4: partial blocks at the right and at the bottom.
    {"camera, partial row and column", [] { return ReadFile(TestDataPath("cameras/Canon_40D.jpg")); }},
    {"4:2:0, partial column", [] { return PatternJpeg(45, 32); }},
};

// A turn is made only when jpegtran -perfect makes it, and then byte for
// byte as it does; otherwise the photo stays as it was, quietly: its size is
// no damage.
TEST(RotateJpegFile, TurnsOnlyWhereJpegtranTurnsPerfectlyAndThenAsItDoes) {
    int turned = 0, refused = 0;
    for (const auto& c : kOracleCases) {
        for (int angle : {90, 180, 270}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(angle));
            TempDir dir;
            std::string original = c.photo();
            // Two copies of the same bytes: jpegtran reads original.jpg while RotateJpegFile
            // rewrites photo.jpg, so the oracle never sees the turned file.
            WriteFile(dir.File("original.jpg"), original);
            WriteFile(dir.File("photo.jpg"), original);
            std::optional<std::string> expected = JpegtranPerfect(dir, dir.File("original.jpg"), angle);
            // Collects the diagnostic text while in scope; a refused turn must write none.
            DiagnosticLines lines;
            // The return value must say exactly whether jpegtran managed the turn.
            EXPECT_EQ(RotateJpegFile(dir.File("photo.jpg"), angle), expected.has_value());
            std::string after = ReadFile(dir.File("photo.jpg"));
            if (expected) {
                ++turned;
                EXPECT_NE(after, original);
                EXPECT_EQ(after, *expected);
            } else {
                ++refused;
                EXPECT_EQ(after, original);
                EXPECT_EQ(lines.Text(), "");
            }
        }
    }
    // Both ways are seen.
    EXPECT_EQ(turned, 5);
    EXPECT_EQ(refused, 7);
}

TEST(RotateJpegFile, KeepsEveryMetadataSegmentByteForByte) {
    // Adds a COM, an APP13 resource block and an APP15 after the camera's JFIF, EXIF and APP2
    // segments, so each kind of metadata segment is present.
    std::string photo = WithSegments(CameraPhotoOfWholeBlocks(),
                                     Segment(0xFE, "Taken on the pier") +
                                         Segment(0xED, std::string("Photoshop 3.0\0", 14) + "8BIM\x04\x04") +
                                         Segment(0xEF, "vendor block"));
    std::vector<std::string> before = MetadataSegments(photo);
    ASSERT_EQ(before.size(), 6u);  // JFIF, EXIF, APP2, COM, APP13, APP15
    // Bytes 4 to 9 of the second segment, after its marker and length, must be the EXIF
    // identifier, which shows the camera's order survived the splice.
    ASSERT_EQ(before[1].substr(4, 6), std::string("Exif\0\0", 6));
    for (int angle : {90, 180, 270}) {
        SCOPED_TRACE(angle);
        TempDir dir;
        WriteFile(dir.File("photo.jpg"), photo);
        ASSERT_TRUE(RotateJpegFile(dir.File("photo.jpg"), angle));
        std::string rotated = ReadFile(dir.File("photo.jpg"));
        EXPECT_NE(rotated, photo);
        // Every metadata segment must come back in the same order with the same bytes, while the
        // file as a whole has changed.
        EXPECT_EQ(MetadataSegments(rotated), before);
    }
}

TEST(RotateJpegFile, AngleZeroLeavesTheFileUntouched) {
    TempDir dir;
    std::string path = CopyTestData("cameras/Nikon_D70.jpg", dir.File("photo.jpg"));
    // For utimensat the first entry is the access time and the second the modification time; an
    // old time with exact nanoseconds shows whether the file was rewritten.
    const struct timespec old[2] = {{1000000000, 123}, {1000000000, 456}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    // Zero counts as success with nothing done: the bytes, the modification time and the folder's
    // single entry all stay.
    EXPECT_TRUE(RotateJpegFile(path, 0));
    EXPECT_EQ(ReadFile(path), ReadFile(TestDataPath("cameras/Nikon_D70.jpg")));
    struct timespec modified = ModifiedTime(path);
    EXPECT_EQ(modified.tv_sec, old[1].tv_sec);
    EXPECT_EQ(modified.tv_nsec, old[1].tv_nsec);
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"photo.jpg"});
}

TEST(RotateJpegFile, FourQuarterTurnsGiveBackTheSamePixels) {
    // A right turn of it is perfect, and so is one of that.
    std::string photo = CameraPhotoOfWholeBlocks();
    TempDir dir;
    WriteFile(dir.File("original.jpg"), photo);
    WriteFile(dir.File("photo.jpg"), photo);
    DecodedPhoto turned;
    // Each pass turns the file on disk again; after the first pass, the frame's width and height
    // must have swapped.
    for (int turn = 1; turn <= 4; ++turn) {
        ASSERT_TRUE(RotateJpegFile(dir.File("photo.jpg"), 90));
        ASSERT_TRUE(DecodeJpegFile(dir.File("photo.jpg"), true, turned));
        if (turn == 1) {
            DecodedPhoto original;
            ASSERT_TRUE(DecodeJpegFile(dir.File("original.jpg"), true, original));
            EXPECT_EQ(turned.jpegWidth, original.jpegHeight);
            EXPECT_EQ(turned.jpegHeight, original.jpegWidth);
        }
    }
    DecodedPhoto original;
    ASSERT_TRUE(DecodeJpegFile(dir.File("original.jpg"), true, original));
    ASSERT_EQ(turned.image.Width(), original.image.Width());
    ASSERT_EQ(turned.image.Height(), original.image.Height());
    // Compares Stride x Height bytes, so row padding is included. The widths were asserted equal
    // above, so both images have the same stride.
    std::size_t bytes = original.image.Stride() * static_cast<std::size_t>(original.image.Height());
    EXPECT_TRUE(std::equal(original.image.Pixels(), original.image.Pixels() + bytes, turned.image.Pixels()));
}

TEST(RotateJpegFile, LeavesTheUsersFilesBesideThePhotoAlone) {
    TempDir dir;
    // 100 x 72 at 4:4:4: whole block rows, so the right turn is perfect.
    std::string path = CopyTestData("cameras/Pentax_K10D.jpg", dir.File("photo.jpg"));
    // A mode other than the default, so the test can show the rewritten file keeps it.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Neighbours whose names are the photo's name plus .tmp; they must keep their contents, and no
    // other file may appear.
    WriteFile(dir.File("photo.jpg.tmp"), "the user's own file");
    WriteFile(dir.File("photo.tmp"), "another of the user's files");
    std::string expected;
    // The expected bytes come from RotateJpegData on the same contents, so turning the file must
    // equal the in-memory turn.
    ASSERT_TRUE(RotateJpegData(ReadFile(path), 90, expected));

    ASSERT_TRUE(RotateJpegFile(path, 90));
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(ReadFile(dir.File("photo.jpg.tmp")), "the user's own file");
    EXPECT_EQ(ReadFile(dir.File("photo.tmp")), "another of the user's files");
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"photo.jpg", "photo.jpg.tmp", "photo.tmp"}));
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Only the permission bits are compared; 0640 must survive the file being replaced.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Each case writes its own photo at the given path and gives the angle to try and the exact
// diagnostic text expected, which is empty when the refusal is silent.
struct FailureCase {
    const char* name;
    std::function<void(const std::string& path)> prepare;
    int angle;
    std::string diagnostic;  // the whole diagnostic output
};

TEST(RotateJpegFile, FailureLeavesThePhotoAndItsFolderAsTheyWere) {
    const std::string camera = ReadFile(TestDataPath("cameras/Canon_PowerShot_S40.jpg"));
    // Refusals without error (90 on this photo, and 45, which is no quarter turn) expect no
    // diagnostic at all. The others expect the exact message, with a newline only where the
    // message ends with one.
    const FailureCase cases[] = {
        // The refusal goes by the permission bits, so it holds when the tests run as root too.
        // 480 x 360 at 4:2:0: 270 is a perfect turn of it, 90 is not.
        {"read-only", [&](const std::string& p) { WriteFile(p, camera); chmod(p.c_str(), 0444); }, 270,
         "Error removing old file (might be read-only)"},
        {"not a JPEG", [](const std::string& p) { WriteFile(p, "GIF89a and then some"); }, 90,
         "Not a JPEG file: starts with 0x47 0x49\n"},
        {"cut short", [&](const std::string& p) { WriteFile(p, camera.substr(0, camera.size() / 2)); }, 270,
         "Premature end of JPEG file\n"},
        {"extraneous bytes before EOI",
         [&](const std::string& p) { WriteFile(p, camera.substr(0, camera.size() - 2) + "\x12\x34\xFF\xD9"); }, 270,
         "Corrupt JPEG data: 1 extraneous bytes before marker 0xd9\n"},
        {"not perfect", [&](const std::string& p) { WriteFile(p, camera); }, 90, ""},
        {"empty", [](const std::string& p) { WriteFile(p, ""); }, 270, "tjTransform(): Invalid argument\n"},
        {"not a quarter turn", [&](const std::string& p) { WriteFile(p, camera); }, 45, ""},
    };
    // Each case gets a fresh folder, so a file left behind by the attempt would show up in
    // FolderNames.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        c.prepare(path);
        std::string before = ReadFile(path);
        struct stat old{};
        ASSERT_EQ(stat(path.c_str(), &old), 0);
        DiagnosticLines lines;
        EXPECT_FALSE(RotateJpegFile(path, c.angle));
        EXPECT_EQ(lines.Text(), c.diagnostic);
        EXPECT_EQ(ReadFile(path), before);
        struct stat now{};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        // The whole mode must be as before, not just the permissions, so a read-only file is never
        // left writable.
        EXPECT_EQ(now.st_mode, old.st_mode);
        EXPECT_EQ(FolderNames(dir), std::vector<std::string>{"photo.jpg"});
    }
}

// A missing photo names its path in the diagnostic and leaves the folder empty, so no temporary or
// output file is made.
TEST(RotateJpegFile, MissingPhotoFailsAndCreatesNothing) {
    TempDir dir;
    DiagnosticLines lines;
    EXPECT_FALSE(RotateJpegFile(dir.File("gone.jpg"), 90));
    EXPECT_EQ(lines.Text(), "Can't open " + dir.File("gone.jpg") + "\n");
    EXPECT_TRUE(FolderNames(dir).empty());
}

}  // namespace
