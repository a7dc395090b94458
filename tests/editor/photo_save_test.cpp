// The file steps of a save on real photos: what the folder, the photo file and
// the backup file hold afterwards, read back from disk, and jpegtran and
// exiftool as outside witnesses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "backup/backup_file_name.h"
#include "backup/backup_store.h"
#include "editor/photo_save.h"
#include "metadata/exif_tags.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/system_calls.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace editor {

// Failures by name in the test output.
void PrintTo(SaveFailure failure, std::ostream* out) {
    static const char* const kNames[] = {"None", "InvalidName", "Inaccessible", "ReadOnlyDeclined", "ReadOnlyStuck",
                                         "DuplicateName", "RenameFailed", "RotateFailed", "WriteFailed"};
    *out << kNames[static_cast<int>(failure)];
}

namespace {

using metadata::ExifData;
using metadata::ExifEntry;
using testing_support::ReadFile;
using testing_support::WriteFile;
using testing_support::RunCommand;
using namespace std::string_literals;

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagMake = 0x010F;
constexpr std::uint16_t kTagExifImageWidth = 0xA002;
constexpr std::uint16_t kTagExifImageHeight = 0xA003;

// The time every photo is loaded with: old, and with nanoseconds, so that a
// time put back only to the second, or not at all, shows.
constexpr timespec kLoadedTime{1433160000, 123456789};

void ExpectLoadedTime(const std::string& path) {
    struct stat st{};
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mtim.tv_sec, kLoadedTime.tv_sec) << path;
    EXPECT_EQ(st.st_mtim.tv_nsec, kLoadedTime.tv_nsec) << path;
}

mode_t Mode(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Every name in the folder except its backup file.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    names.erase(backup::BackupFileName(folder));
    return names;
}

ExifData ReadExif(const std::string& path) {
    ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif)) << path;
    return exif;
}

// The EXIF segment's payload as the file holds it.
std::string BlockBytes(const std::string& path) { return exif_fixtures::ExifPayloadOf(ReadFile(path)); }

// The photo's block as a backup holds it: without its thumbnail.
std::string BlockAsBackedUp(const std::string& path) { return ReadExif(path).BuildBlock(false); }

// The compressed image: from the frame header to the end of the file.
std::string ImageData(const std::string& file) {
    std::size_t frame = exif_fixtures::FrameHeaderOffset(file);
    EXPECT_NE(frame, std::string::npos);
    return frame == std::string::npos ? std::string() : file.substr(frame);
}

// The reference lossless transform of a file's bytes ("-rotate 90", "-transpose").
std::string JpegtranWith(const std::string& bytes, const std::string& transform, const std::string& scratch) {
    WriteFile(scratch, bytes);
    std::string out;
    EXPECT_TRUE(RunCommand("jpegtran -copy all " + transform + " '" + scratch + "'", out))
        << "jpegtran is needed for this test (libjpeg-turbo-progs)";
    std::filesystem::remove(scratch);
    return out;
}

std::string Jpegtran(const std::string& bytes, int angle, const std::string& scratch) {
    return JpegtranWith(bytes, "-rotate " + std::to_string(angle), scratch);
}

// exiftool's reading, by "Group:Tag", without the file system's and the
// decoder's own groups; -ec writes a line break as \n.
std::map<std::string, std::string> ExifToolTags(const std::string& path) {
    std::string output;
    EXPECT_TRUE(RunCommand("exiftool -args -G1 -a -u -n -ec '" + path + "' 2>/dev/null", output))
        << "exiftool is needed for this test (libimage-exiftool-perl)";
    std::map<std::string, std::string> tags;
    for (const std::string& line : testing_support::SplitLines(output)) {
        std::size_t equals = line.find('=');
        if (!line.starts_with("-") || equals == std::string::npos) continue;
        std::string tag = line.substr(1, equals - 1);
        for (const char* group : {"System:", "File:", "Composite:", "ExifTool:"})
            if (tag.starts_with(group)) tag.clear();
        if (!tag.empty()) tags[tag] = line.substr(equals + 1);
    }
    return tags;
}

// What exiftool's validation finds wrong with the file, one line each.
std::set<std::string> ExifToolWarnings(const std::string& path) {
    std::string output;
    EXPECT_TRUE(RunCommand("exiftool -validate -warning -a -s '" + path + "' 2>&1", output));
    std::set<std::string> warnings;
    for (const std::string& line : testing_support::SplitLines(output))
        if (!line.starts_with("Validate")) warnings.insert(line);
    return warnings;
}

// The file without its EXIF segment, as a program that strips blocks leaves it.
std::string WithoutExif(const std::string& file) {
    for (const auto& segment : exif_fixtures::HeaderSegments(file))
        if (segment.marker == 0xE1 && segment.payload.starts_with("Exif\0\0"s))
            return file.substr(0, segment.offset) + file.substr(segment.offset + 4 + segment.payload.size());
    return file;
}

class PhotoSaveTest : public ::testing::Test {
protected:
    // A fresh folder inside the test's folder, for one case of a table.
    std::string Folder(const std::string& name) {
        std::string folder = dir.File(name) + "/";
        std::filesystem::create_directory(folder);
        return folder;
    }

    // Puts a photo into the folder with the loaded time and the given mode.
    std::string AddPhoto(const std::string& folder, const std::string& name, const std::string& bytes,
                         mode_t mode = 0644) {
        std::string path = folder + name;
        WriteFile(path, bytes);
        timespec times[2] = {kLoadedTime, kLoadedTime};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    static std::string Sample(std::string_view relative) {
        return ReadFile(testing_support::TestDataPath(relative));
    }

    // What the folder scan leaves: the photo's block in the backup store and its file.
    void Scan(const std::string& path) {
        ExifData exif;
        ASSERT_TRUE(metadata::ReadPhotoExif(path, exif)) << path;
        backups.SetExif(path, exif);
        ASSERT_TRUE(backups.Save());
    }

    // The request the main window makes for a photo loaded at kLoadedTime.
    static SaveRequest Request(const std::string& folder, const std::string& name) {
        SaveRequest request;
        request.folder = folder;
        request.loadedName = name;
        request.modified = kLoadedTime.tv_sec;
        return request;
    }

    static SaveRequest WithFields(SaveRequest request) {
        request.fieldsChanged = true;
        request.keywords = "Harbour;Boats";
        request.caption = "Evening tide";
        request.grade = "3";
        return request;
    }

    SaveResult Save(const SaveRequest& request, bool answerYes = true) {
        return SavePhoto(request, backups, [&] {
            ++questions;
            return answerYes;
        });
    }

    // The block the backup file on disk holds for a photo, as a fresh store reads it.
    static std::optional<std::string> BackedUpBlock(const std::string& path) {
        backup::BackupStore fresh;
        ExifData exif;
        if (!fresh.GetExif(path, exif)) return std::nullopt;
        return exif.BuildBlock();
    }

    // The block the store in use holds for a photo.
    std::optional<std::string> StoredBlock(const std::string& path) {
        ExifData exif;
        if (!backups.GetExif(path, exif)) return std::nullopt;
        return exif.BuildBlock();
    }

    testing_support::TempDir dir;
    backup::BackupStore backups;
    int questions = 0;
};

TEST_F(PhotoSaveTest, FirstSaveRenamesWritesTheFieldsAndBacksUpUnderTheNewName) {
    std::string folder = dir.Path();
    std::string original = Sample("cameras/Canon_40D.jpg");
    std::string path = AddPhoto(folder, "IMG_0001.JPG", original, 0640);
    Scan(path);

    SaveRequest request = Request(folder, "IMG_0001.JPG");
    request.renameEnabled = true;
    request.typedName = "Harbour at dusk";
    request.fieldsChanged = true;
    request.keywords = "Harbour;Boats";
    request.caption = " \r\n\tÉté à Zürich\r\n— 東京 \r\n";
    request.grade = "4";
    request.needsWork = true;
    SaveResult result = Save(request);

    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.failure);
    EXPECT_EQ(result.name, "Harbour at dusk.jpg");
    EXPECT_TRUE(result.renamed);
    EXPECT_FALSE(result.rotated);
    EXPECT_TRUE(result.fieldsWritten);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Names(folder), std::set<std::string>{"Harbour at dusk.jpg"});

    std::string saved = folder + "Harbour at dusk.jpg";
    ExifData exif = ReadExif(saved);
    EXPECT_EQ(exif.GetKeywords(), "Harbour;Boats");
    EXPECT_EQ(exif.GetCaption(), "Été à Zürich\r\n— 東京");
    // The reader trims as well; the stored values show what the save wrote.
    ExifData trimmed;
    trimmed.SetCaption("Été à Zürich\r\n— 東京");
    for (auto [directory, tag] : {std::pair(metadata::kIfd0, metadata::kTagXpComment),
                                  std::pair(metadata::kExifIfd, metadata::kTagUserComment)}) {
        ASSERT_TRUE(exif.Find(directory, tag));
        EXPECT_TRUE(exif.Find(directory, tag)->value == trimmed.Find(directory, tag)->value) << std::hex << tag;
    }
    EXPECT_EQ(exif.GetGrade(), "4");
    EXPECT_EQ(exif.GetNeedsWork(), true);
    EXPECT_EQ(exif.GetOriginalFileName(), "IMG_0001.JPG");
    ASSERT_TRUE(exif.Find(metadata::kIfd0, kTagMake));
    EXPECT_EQ(exif.Find(metadata::kIfd0, kTagMake)->value, "Canon\0"s);
    EXPECT_TRUE(ImageData(ReadFile(saved)) == ImageData(original));
    ExpectLoadedTime(saved);
    EXPECT_EQ(Mode(saved), 0640u);

    auto backedUp = BackedUpBlock(saved);
    ASSERT_TRUE(backedUp);
    EXPECT_TRUE(*backedUp == BlockAsBackedUp(saved));
    EXPECT_FALSE(BackedUpBlock(path));
}

// The save starts from the photo's own block; the backed-up one restores a
// stripped photo's camera data, but never writes older values back over a
// photo another program changed since the scan.
TEST_F(PhotoSaveTest, BlockStartsFromThePhotoElseFromTheBackup) {
    constexpr std::uint16_t kTagArtist = 0x013B;
    struct Case {
        const char* what;
        bool scanned;
        bool strippedAfterScan;
        bool changedAfterScan;  // another program gave the photo an artist
    } cases[] = {
        {"backed up, then stripped", true, true, false},
        {"never backed up", false, false, false},
        {"backed up, then changed", true, false, true},
    };
    std::string original = Sample("cameras/Nikon_D70.jpg");
    ExifData camera = ReadExif(testing_support::TestDataPath("cameras/Nikon_D70.jpg"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = Folder(c.what);
        std::string path = AddPhoto(folder, "DSC_0007.JPG", original);
        if (c.scanned) Scan(path);
        if (c.strippedAfterScan) {
            AddPhoto(folder, "DSC_0007.JPG", WithoutExif(original));
            ASSERT_TRUE(BlockBytes(path).empty());
        }
        if (c.changedAfterScan) {
            ExifData changed = ReadExif(path);
            changed.Set({metadata::kIfd0, kTagArtist, metadata::kAscii, 6, "Maria\0"s});
            ASSERT_TRUE(metadata::WritePhotoExif(path, changed));
        }

        ASSERT_TRUE(Save(WithFields(Request(folder, "DSC_0007.JPG"))).Ok());
        ExifData saved = ReadExif(path);
        const ExifEntry* artist = saved.Find(metadata::kIfd0, kTagArtist);
        EXPECT_EQ(artist ? std::optional(artist->value) : std::nullopt,
                  c.changedAfterScan ? std::optional("Maria\0"s) : std::nullopt);
        EXPECT_EQ(saved.GetKeywords(), "Harbour;Boats");
        EXPECT_EQ(saved.GetOriginalFileName(), "DSC_0007.JPG");
        // Every camera value is still there; the pointers are the writer's to
        // remake, the caption tags the save's own.
        for (const ExifEntry& entry : camera.Entries()) {
            if (metadata::IsPointerTag(entry.tag) || entry.tag == metadata::kTagUserComment ||
                entry.tag == metadata::kTagXpComment)
                continue;
            const ExifEntry* kept = saved.Find(entry.directory, entry.tag);
            ASSERT_TRUE(kept) << std::hex << entry.directory << "/" << entry.tag;
            EXPECT_TRUE(kept->value == entry.value) << std::hex << entry.directory << "/" << entry.tag;
        }
        auto backedUp = BackedUpBlock(path);
        ASSERT_TRUE(backedUp);
        EXPECT_TRUE(*backedUp == BlockAsBackedUp(path));
    }
}

TEST_F(PhotoSaveTest, NewNameOfTheFile) {
    struct Case {
        const char* loaded;
        bool renameEnabled;
        const char* typed;
        bool stripSeparators;
        SaveFailure failure;
        const char* fileAfter;
    } cases[] = {
        {"IMG_0001.JPG", true, "Beach", false, SaveFailure::None, "Beach.jpg"},
        {"IMG_0002.JPG", true, "Beach -.jpg", true, SaveFailure::None, "Beach.jpg"},
        {"IMG_0003.JPG", true, "Beach -.jpg", false, SaveFailure::None, "Beach -.jpg"},
        // Left as loaded, a name is never cleaned, even where the clean-up would drop letters.
        {"Été à Zürich.jpg", true, "Été à Zürich.jpg", true, SaveFailure::None, "Été à Zürich.jpg"},
        {"IMG_0004.JPG", false, "Beach.jpg", false, SaveFailure::None, "IMG_0004.JPG"},
        // Nothing usable, or a name that would hide the photo, changes nothing.
        {"IMG_0005.JPG", true, "", false, SaveFailure::InvalidName, "IMG_0005.JPG"},
        {"IMG_0006.JPG", true, "東京", false, SaveFailure::InvalidName, "IMG_0006.JPG"},
        {"IMG_0007.JPG", true, ".hidden.jpg", false, SaveFailure::InvalidName, "IMG_0007.JPG"},
    };
    std::string original = testing_support::MakeFlatJpeg(24, 16, testing_support::JpegKind::Colour, 40, 90, 200);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.loaded) + " typed \"" + c.typed + "\"");
        std::string folder = Folder(std::to_string(index++));
        AddPhoto(folder, c.loaded, original);
        SaveRequest request = WithFields(Request(folder, c.loaded));
        request.renameEnabled = c.renameEnabled;
        request.typedName = c.typed;
        request.stripSeparators = c.stripSeparators;
        SaveResult result = Save(request);

        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(result.name, c.fileAfter);
        EXPECT_EQ(Names(folder), std::set<std::string>{c.fileAfter});
        std::string after = folder + c.fileAfter;
        if (c.failure == SaveFailure::None) {
            EXPECT_EQ(ReadExif(after).GetOriginalFileName(), c.loaded);
            EXPECT_EQ(ReadExif(after).GetKeywords(), "Harbour;Boats");
        } else {
            EXPECT_TRUE(ReadFile(after) == original);
        }
        ExpectLoadedTime(after);
    }
}

// Names are case-sensitive here: another file, folder or link of the new name
// is a duplicate, and the photo itself under another spelling is not.
TEST_F(PhotoSaveTest, CaseOnlyRenameGoesThroughAndOtherFilesOfTheNameAreDuplicates) {
    enum class Other { None, File, Folder, LinkToPhoto };
    struct Case {
        const char* what;
        const char* typed;
        Other other;
        SaveFailure failure;
        std::set<std::string> names;
    } cases[] = {
        {"case only", "DSCN0172.jpg", Other::None, SaveFailure::None, {"DSCN0172.jpg"}},
        {"case only, other file", "DSCN0172.jpg", Other::File, SaveFailure::DuplicateName,
         {"dscn0172.jpg", "DSCN0172.jpg"}},
        {"other folder", "DSCN0172.jpg", Other::Folder, SaveFailure::DuplicateName,
         {"dscn0172.jpg", "DSCN0172.jpg"}},
        {"link to the photo", "Beach.jpg", Other::LinkToPhoto, SaveFailure::DuplicateName,
         {"dscn0172.jpg", "Beach.jpg"}},
    };
    std::string original = Sample("cameras/Nikon_COOLPIX_P1.jpg");
    std::string otherBytes = Sample("cameras/Pentax_K10D.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = Folder(c.what);
        std::string path = AddPhoto(folder, "dscn0172.jpg", original);
        Scan(path);
        std::string otherPath = folder + c.typed;
        if (c.other == Other::File) AddPhoto(folder, c.typed, otherBytes);
        if (c.other == Other::Folder) std::filesystem::create_directory(otherPath);
        if (c.other == Other::LinkToPhoto) std::filesystem::create_symlink("dscn0172.jpg", otherPath);
        std::string backupBefore = ReadFile(backups.FilePath());

        SaveRequest request = WithFields(Request(folder, "dscn0172.jpg"));
        request.renameEnabled = true;
        request.typedName = c.typed;
        SaveResult result = Save(request);

        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(Names(folder), c.names);
        if (c.failure == SaveFailure::None) {
            EXPECT_TRUE(result.renamed);
            EXPECT_EQ(ReadExif(otherPath).GetOriginalFileName(), "dscn0172.jpg");
            ASSERT_TRUE(BackedUpBlock(otherPath));
            EXPECT_TRUE(*BackedUpBlock(otherPath) == BlockAsBackedUp(otherPath));
            EXPECT_FALSE(BackedUpBlock(path));
        } else {
            EXPECT_FALSE(result.renamed);
            EXPECT_EQ(result.name, "dscn0172.jpg");
            EXPECT_TRUE(ReadFile(path) == original);
            if (c.other == Other::File) {
                EXPECT_TRUE(ReadFile(otherPath) == otherBytes);
            }
            EXPECT_TRUE(ReadFile(backups.FilePath()) == backupBefore);
        }
    }
}

// Root writes any file, so the read-only state here is the mode bits alone.
TEST_F(PhotoSaveTest, ReadOnlyPhotoIsAskedAboutAndStaysReadOnly) {
    for (bool answerYes : {true, false}) {
        SCOPED_TRACE(answerYes ? "Yes" : "No");
        std::string folder = Folder(answerYes ? "yes" : "no");
        std::string original = Sample("cameras/Canon_PowerShot_S40.jpg");
        std::string path = AddPhoto(folder, "IMG_0040.JPG", original, 0444);
        Scan(path);
        std::string backupBefore = ReadFile(backups.FilePath());
        questions = 0;

        SaveRequest request = WithFields(Request(folder, "IMG_0040.JPG"));
        request.renameEnabled = true;
        request.typedName = "Kept.jpg";
        request.rotateBy = 270;  // 480 wide at 4:2:0: the left turn keeps every block whole
        SaveResult result = Save(request, answerYes);

        EXPECT_EQ(questions, 1);
        std::string now = folder + (answerYes ? "Kept.jpg" : "IMG_0040.JPG");
        EXPECT_EQ(Names(folder), std::set<std::string>{answerYes ? "Kept.jpg" : "IMG_0040.JPG"});
        EXPECT_EQ(Mode(now), 0444u);
        ExpectLoadedTime(now);
        if (answerYes) {
            EXPECT_TRUE(result.Ok());
            EXPECT_EQ(ReadExif(now).GetKeywords(), "Harbour;Boats");
            EXPECT_TRUE(ImageData(ReadFile(now)) == ImageData(Jpegtran(original, 270, dir.File("scratch.jpg"))));
        } else {
            EXPECT_EQ(result.failure, SaveFailure::ReadOnlyDeclined);
            EXPECT_FALSE(result.renamed || result.rotated || result.fieldsWritten);
            EXPECT_TRUE(ReadFile(now) == original);
            EXPECT_TRUE(ReadFile(backups.FilePath()) == backupBefore);
        }
    }
}

TEST_F(PhotoSaveTest, MissingPhotoIsInaccessibleAndNothingIsCreated) {
    SaveRequest request = WithFields(Request(dir.Path(), "Gone.jpg"));
    request.renameEnabled = true;
    request.typedName = "New.jpg";
    EXPECT_EQ(Save(request).failure, SaveFailure::Inaccessible);
    EXPECT_TRUE(Names(dir.Path()).empty());
}

// A photo of the given size in 4:2:0 (16 x 16 blocks, as cameras write),
// every pixel unlike its neighbours so that a block in the wrong place shows,
// with the given Orientation and its size in the EXIF sub-IFD, the width a
// SHORT and the height a LONG. Its first name is stored: nothing but the turn
// makes a save write.
std::string TurnablePhoto(const std::string& scratch, int width, int height, int orientation) {
    testing_support::JpegOptions options;
    options.fullChroma = false;
    WriteFile(scratch, testing_support::MakeJpeg(
                           width, height, testing_support::JpegKind::Colour,
                           [](int x, int y, std::uint8_t out[4]) {
                               out[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
                               out[1] = static_cast<std::uint8_t>(x * y);
                               out[2] = static_cast<std::uint8_t>(255 - y * 5);
                           },
                           options));
    ExifData exif;
    exif.bigEndian = true;
    auto big16 = [](int v) { return std::string{char(v >> 8), char(v)}; };
    exif.Set({metadata::kIfd0, kTagOrientation, metadata::kShort, 1, big16(orientation)});
    exif.Set({metadata::kExifIfd, kTagExifImageWidth, metadata::kShort, 1, big16(width)});
    exif.Set({metadata::kExifIfd, kTagExifImageHeight, metadata::kLong, 1, "\0\0"s + big16(height)});
    exif.SetOriginalFileName("IMG_0001.JPG");
    EXPECT_TRUE(metadata::WritePhotoExif(scratch, exif));
    std::string bytes = ReadFile(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

// A camera's photo with its first name stored and the given Orientation.
std::string WithOrientation(const std::string& scratch, const std::string& photo, int orientation) {
    WriteFile(scratch, photo);
    ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(scratch, exif));
    std::string value = exif.IsBigEndian() ? std::string{'\0', char(orientation)} : std::string{char(orientation), '\0'};
    exif.Set({metadata::kIfd0, kTagOrientation, metadata::kShort, 1, value});
    exif.SetOriginalFileName("IMG_0001.JPG");
    EXPECT_TRUE(metadata::WritePhotoExif(scratch, exif));
    std::string bytes = ReadFile(scratch);
    std::filesystem::remove(scratch);
    return bytes;
}

// A tag of the sub-IFD as exiftool shows it, with the format it is stored in.
std::string SizeTag(const ExifData& exif, std::uint16_t tag) {
    const ExifEntry* entry = exif.Find(metadata::kExifIfd, tag);
    if (!entry) return "none";
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < entry->value.size(); ++i) {
        std::size_t at = exif.IsBigEndian() ? i : entry->value.size() - 1 - i;
        value = value << 8 | static_cast<unsigned char>(entry->value[at]);
    }
    return (entry->format == metadata::kShort ? "SHORT " : entry->format == metadata::kLong ? "LONG " : "? ") +
           std::to_string(value);
}

// One turn of a photo and what the save makes of it.
struct TurnCase {
    const char* what;
    std::string bytes;
    int rotateBy;
    const char* jpegtran;  // what the pixels get; nullptr: they stay
    int orientation;       // the photo's Orientation afterwards
    bool sidesSwapped;
    bool fieldsChanged = false;
};

// `headline` is 450 x 600 at 4:2:0: no side a whole number of 16-pixel blocks.
std::vector<TurnCase> TurnCases(const std::string& scratch, const std::string& headline) {
    auto headlineWith = [&](int orientation) { return WithOrientation(scratch, headline, orientation); };
    std::string whole = TurnablePhoto(scratch, 48, 32, 1);
    return {
        {"48x32, 1, right", whole, 90, "-rotate 90", 1, true},
        {"48x32, 1, 180", whole, 180, "-rotate 180", 1, false},
        {"48x32, 6, right", TurnablePhoto(scratch, 48, 32, 6), 90, "-rotate 180", 1, false},
        {"48x32, 6, 180", TurnablePhoto(scratch, 48, 32, 6), 180, "-rotate 270", 1, true},
        {"48x32, 5, right", TurnablePhoto(scratch, 48, 32, 5), 90, "-flip horizontal", 1, false},
        // The width is whole blocks, the height not: only the left turn brings no partial edge up or left.
        {"48x29, 1, left", TurnablePhoto(scratch, 48, 29, 1), 270, "-rotate 270", 1, true},
        {"48x29, 1, right", TurnablePhoto(scratch, 48, 29, 1), 90, nullptr, 6, false},
        {"48x29, 1, 180", TurnablePhoto(scratch, 48, 29, 1), 180, nullptr, 3, false},
        // "Corrupt JPEG data: 11 extraneous bytes before marker 0xd9" (the
        // decoder's bit buffer takes a few of them silently).
        {"48x32, garbage before EOI, right", whole.substr(0, whole.size() - 2) + std::string(16, 'U') + "\xFF\xD9", 90,
         nullptr, 6, false},
        {"48x32, cut short, right", whole.substr(0, whole.size() * 4 / 5), 90, nullptr, 6, false},
        // Orientation x turn on the 450 x 600 photo.
        {"450x600, 6, right", headlineWith(6), 90, nullptr, 3, false},
        {"450x600, 6, right, fields", headlineWith(6), 90, nullptr, 3, false, true},
        {"450x600, 6, 180", headlineWith(6), 180, nullptr, 8, false},
        {"450x600, 6, left", headlineWith(6), 270, nullptr, 1, false},
        {"450x600, 1, right", headlineWith(1), 90, nullptr, 6, false},
        {"450x600, 3, left", headlineWith(3), 270, nullptr, 6, false},
        {"450x600, 8, right", headlineWith(8), 90, nullptr, 1, false},
        {"450x600, 2, right", headlineWith(2), 90, nullptr, 7, false},
        {"450x600, 5, right", headlineWith(5), 90, nullptr, 2, false},
        {"450x600, 4, left", headlineWith(4), 270, nullptr, 7, false},
        // A transpose never moves a partial block: any size turns whole.
        {"450x600, 7, 180", headlineWith(7), 180, "-transpose", 1, true},
    };
}

// The photo before its turn, as exiftool and we read it.
struct BeforeTurn {
    std::map<std::string, std::string> tags;
    std::set<std::string> warnings;
    ExifData exif;
};

BeforeTurn ReadBeforeTurn(const std::string& path) {
    BeforeTurn before;
    before.tags = ExifToolTags(path);
    before.warnings = ExifToolWarnings(path);
    before.exif = ReadExif(path);
    return before;
}

// The pixels, the Orientation and the sizes in the sub-IFD after the turn;
// with no fields changed, nothing else changed either.
void ExpectTurned(const TurnCase& c, const std::string& path, const std::string& scratch, BeforeTurn before) {
    std::string expected = c.jpegtran ? JpegtranWith(c.bytes, "-perfect "s + c.jpegtran, scratch) : c.bytes;
    EXPECT_TRUE(ImageData(ReadFile(path)) == ImageData(expected));
    std::map<std::string, std::string> tagsAfter = ExifToolTags(path);
    EXPECT_EQ(tagsAfter["IFD0:Orientation"], std::to_string(c.orientation));
    ExifData after = ReadExif(path);
    EXPECT_EQ(SizeTag(after, kTagExifImageWidth),
              SizeTag(before.exif, c.sidesSwapped ? kTagExifImageHeight : kTagExifImageWidth));
    EXPECT_EQ(SizeTag(after, kTagExifImageHeight),
              SizeTag(before.exif, c.sidesSwapped ? kTagExifImageWidth : kTagExifImageHeight));
    if (c.fieldsChanged) {
        EXPECT_EQ(after.GetKeywords(), "Harbour;Boats");
    } else {
        // Nothing else changed, and nothing new is wrong with the file.
        for (const char* changed : {"IFD0:Orientation", "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight"})
            before.tags.erase(changed), tagsAfter.erase(changed);
        EXPECT_EQ(tagsAfter, before.tags);
        std::set<std::string> warningsAfter = ExifToolWarnings(path);
        for (const std::string& warning : warningsAfter) EXPECT_TRUE(before.warnings.contains(warning)) << warning;
    }
}

// The user's turn follows the Orientation the photo is shown by. It goes into
// the pixels only when every block of them turns whole (jpegtran -perfect
// agrees), the Orientation then 1 and the sides in the block swapped; else
// the pixels stay as they are, no strip of them moved to the far edge, and
// the Orientation alone shows the turn. A transform the decoder warns about
// falls back the same way.
TEST_F(PhotoSaveTest, TurnGoesIntoThePixelsOnlyWhenEveryBlockTurnsWhole) {
    std::string scratch = dir.File("scratch.jpg");
    for (const auto& c : TurnCases(scratch, Sample("orientation/landscape_6.jpg"))) {
        SCOPED_TRACE(c.what);
        std::string folder = Folder(c.what);
        std::string path = AddPhoto(folder, "IMG_0001.JPG", c.bytes);
        Scan(path);
        BeforeTurn before = ReadBeforeTurn(path);
        SaveRequest request = c.fieldsChanged ? WithFields(Request(folder, "IMG_0001.JPG"))
                                              : Request(folder, "IMG_0001.JPG");
        request.rotateBy = c.rotateBy;
        testing::internal::CaptureStderr();  // the decoder's warnings about the damaged ones
        SaveResult result = Save(request);
        testing::internal::GetCapturedStderr();

        ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.failure);
        EXPECT_TRUE(result.rotated);
        EXPECT_EQ(result.pixelsTurned, c.jpegtran != nullptr);
        EXPECT_EQ(result.orientation, c.orientation);
        ExpectTurned(c, path, scratch, std::move(before));
        ASSERT_TRUE(BackedUpBlock(path));
        EXPECT_TRUE(*BackedUpBlock(path) == BlockAsBackedUp(path));
        EXPECT_EQ(Names(folder), std::set<std::string>{"IMG_0001.JPG"});
        ExpectLoadedTime(path);
    }
}

// A save that does not turn the photo leaves its pixels and its Orientation
// as they are, whatever the Orientation and however damaged the pixels.
TEST_F(PhotoSaveTest, SaveWithoutATurnLeavesPixelsAndOrientationAlone) {
    std::string scratch = dir.File("scratch.jpg");
    std::string headline = Sample("orientation/landscape_6.jpg");  // 450 x 600, 4:2:0, Orientation 6
    std::string garbage = headline.substr(0, headline.size() - 2) + "\x12\x34\xFF\xD9"s;
    struct Case {
        const char* what;
        std::string bytes;
        bool fieldsChanged;
        const char* orientation;  // as exiftool reads it
    } cases[] = {
        {"450x600, 6, keywords", headline, true, "6"},
        {"450x600, 6, first save without fields", headline, false, "6"},
        {"450x600, 6, garbage before EOI, keywords", garbage, true, "6"},
        {"Intel, 8, keywords", WithOrientation(scratch, Sample("cameras/Canon_40D.jpg"), 8), true, "8"},
        {"450x600, 5, nothing changed", WithOrientation(scratch, headline, 5), false, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = Folder(c.what);
        std::string path = AddPhoto(folder, "IMG_0001.JPG", c.bytes);
        Scan(path);
        std::string pixelsBefore;
        ASSERT_TRUE(RunCommand("djpeg -pnm '" + path + "' 2>/dev/null", pixelsBefore));
        std::set<std::string> warningsBefore = ExifToolWarnings(path);
        SaveRequest request = c.fieldsChanged ? WithFields(Request(folder, "IMG_0001.JPG"))
                                              : Request(folder, "IMG_0001.JPG");
        SaveResult result = Save(request);

        ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.failure);
        EXPECT_FALSE(result.rotated || result.pixelsTurned);
        EXPECT_EQ(result.orientation, std::stoi(c.orientation));
        std::string pixelsAfter;
        ASSERT_TRUE(RunCommand("djpeg -pnm '" + path + "' 2>/dev/null", pixelsAfter));
        EXPECT_TRUE(pixelsAfter == pixelsBefore);
        EXPECT_TRUE(ImageData(ReadFile(path)) == ImageData(c.bytes));
        EXPECT_EQ(ExifToolTags(path)["IFD0:Orientation"], c.orientation);
        // exiftool knows nothing of the program's own tags (first name, needs work, grade).
        for (const std::string& warning : ExifToolWarnings(path)) {
            bool ours = std::ranges::any_of(std::vector<std::string>{"0xc573", "0xc575", "0xc5c8"},
                                            [&](const std::string& tag) { return warning.find(tag) != std::string::npos; });
            EXPECT_TRUE(ours || warningsBefore.contains(warning)) << warning;
        }
        EXPECT_EQ(ReadExif(path).GetKeywords(), c.fieldsChanged ? std::optional("Harbour;Boats"s) : std::nullopt);
        EXPECT_EQ(ReadExif(path).GetOriginalFileName(), "IMG_0001.JPG");
        // With its first name stored already, nothing makes the save write.
        if (c.what == "450x600, 5, nothing changed"s) {
            EXPECT_TRUE(ReadFile(path) == c.bytes);
        }
        ExpectLoadedTime(path);
    }
}

// A turn of a photo saved before, whose block needs no change: only the
// transform touches the file, every segment stays byte for byte.
TEST_F(PhotoSaveTest, TurnOnlySaveOfASavedPhotoLeavesItsBlockAlone) {
    std::string scratch = dir.File("scratch.jpg");
    // The camera's block on pixels of whole blocks, with no Orientation and its first name stored.
    WriteFile(scratch, TurnablePhoto(scratch, 48, 32, 1));
    ExifData camera = ReadExif(testing_support::TestDataPath("cameras/Canon_40D.jpg"));
    camera.SetOriginalFileName("IMG_0001.JPG");
    ASSERT_TRUE(metadata::WritePhotoExif(scratch, camera));
    std::string saved = ReadFile(scratch);
    std::string path = AddPhoto(dir.Path(), "IMG_0001.JPG", saved);
    Scan(path);
    std::string backupBefore = ReadFile(backups.FilePath());

    SaveRequest request = Request(dir.Path(), "IMG_0001.JPG");
    request.rotateBy = 180;
    SaveResult result = Save(request);

    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.rotated && result.pixelsTurned);
    EXPECT_FALSE(result.fieldsWritten);
    EXPECT_TRUE(ReadFile(path) == JpegtranWith(saved, "-perfect -rotate 180", scratch));
    EXPECT_TRUE(BlockBytes(path) == exif_fixtures::ExifPayloadOf(saved));
    EXPECT_TRUE(ReadFile(backups.FilePath()) == backupBefore);
    ExpectLoadedTime(path);
}

// Files of the names a rotation might write through belong to the user.
TEST_F(PhotoSaveTest, RotationLeavesFilesOfItsTemporaryNamesAlone) {
    std::string folder = dir.Path();
    std::string original = Sample("cameras/Panasonic_DMC-FZ30.jpg");
    std::string path = AddPhoto(folder, "IMG_0001.JPG", original);
    Scan(path);
    WriteFile(folder + "IMG_0001.tmp", "my notes");
    WriteFile(folder + "IMG_0001.JPG.tmp", "my other notes");

    SaveRequest request = WithFields(Request(folder, "IMG_0001.JPG"));
    request.rotateBy = 180;
    SaveResult result = Save(request);

    ASSERT_TRUE(result.Ok());
    EXPECT_TRUE(result.rotated);
    EXPECT_EQ(ReadFile(folder + "IMG_0001.tmp"), "my notes");
    EXPECT_EQ(ReadFile(folder + "IMG_0001.JPG.tmp"), "my other notes");
    EXPECT_EQ(Names(folder), (std::set<std::string>{"IMG_0001.JPG", "IMG_0001.tmp", "IMG_0001.JPG.tmp"}));
    // 100 x 75 turns whole no way but a transpose: the Orientation says the turn.
    EXPECT_TRUE(ImageData(ReadFile(path)) == ImageData(original));
    EXPECT_EQ(ExifToolTags(path)["IFD0:Orientation"], "3");
}

// A step that fails ends the save: the steps before it stay done, it and the
// ones after it are not done, and the read-only photo is read-only again.
TEST_F(PhotoSaveTest, FailedRotationOrBlockWriteKeepsEarlierStepsOnly) {
    std::string canon = Sample("cameras/Canon_40D.jpg");
    struct Case {
        const char* what;
        std::string bytes;
        std::string keywords;  // more than a segment can hold makes the block write fail
        SaveFailure failure;
        bool rotated;
        std::string fileAfter;
    } cases[] = {
        // The turn and the block go into the photo in one write: neither is done.
        {"block write fails", canon, std::string(40000, 'k'), SaveFailure::WriteFailed, false, canon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = Folder(c.what);
        std::string path = AddPhoto(folder, "IMG_0001.JPG", c.bytes, 0444);
        Scan(path);
        std::optional<std::string> scannedBlock = StoredBlock(path);
        ASSERT_TRUE(scannedBlock);

        SaveRequest request = WithFields(Request(folder, "IMG_0001.JPG"));
        request.renameEnabled = true;
        request.typedName = "Turned.jpg";
        request.rotateBy = 90;
        request.keywords = c.keywords;
        SaveResult result = Save(request);

        EXPECT_EQ(result.failure, c.failure);
        EXPECT_TRUE(result.renamed);
        EXPECT_EQ(result.name, "Turned.jpg");
        EXPECT_EQ(result.rotated, c.rotated);
        EXPECT_FALSE(result.fieldsWritten);
        std::string now = folder + "Turned.jpg";
        EXPECT_EQ(Names(folder), std::set<std::string>{"Turned.jpg"});
        EXPECT_TRUE(ReadFile(now) == c.fileAfter);
        EXPECT_EQ(Mode(now), 0444u);
        ExpectLoadedTime(now);
        // The store the window keeps has the record renamed, its block unchanged.
        EXPECT_EQ(StoredBlock(now), scannedBlock);
        EXPECT_FALSE(StoredBlock(path));
    }
}

// A header the writer will not rewrite (a stuffed zero byte in it, where
// the JPEG library and the segment walk part ways): the save says it failed,
// and the photo, its time and its backed-up block are as they were.
TEST_F(PhotoSaveTest, RefusedRewriteIsAFailure) {
    std::string canon = Sample("cameras/Canon_40D.jpg");
    std::string damaged = canon.substr(0, 2) + "\xFF\x00\x00\x04xx"s + canon.substr(2);
    std::string folder = Folder("damaged");
    std::string path = AddPhoto(folder, "IMG_0001.JPG", damaged);
    Scan(path);
    std::optional<std::string> scannedBlock = BackedUpBlock(path);
    ASSERT_TRUE(scannedBlock);
    testing::internal::CaptureStderr();  // the garbage warning
    SaveResult result = Save(WithFields(Request(folder, "IMG_0001.JPG")));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result.failure, SaveFailure::WriteFailed);
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.fieldsWritten);
    EXPECT_TRUE(ReadFile(path) == damaged);
    EXPECT_EQ(Names(folder), std::set<std::string>{"IMG_0001.JPG"});
    ExpectLoadedTime(path);
    EXPECT_EQ(BackedUpBlock(path), scannedBlock);
}

// A new name too long for the file system fails on the second move, after
// the photo has left its name: it must get that name back.
TEST_F(PhotoSaveTest, FailedSecondMovePutsThePhotoBackUnderItsName) {
    std::string folder = dir.Path();
    std::string original = Sample("cameras/Olympus_C8080WZ.jpg");
    std::string path = AddPhoto(folder, "P1010001.JPG", original, 0600);
    Scan(path);

    SaveRequest request = WithFields(Request(folder, "P1010001.JPG"));
    request.renameEnabled = true;
    request.typedName = std::string(300, 'A') + ".jpg";
    request.limit64 = false;
    request.rotateBy = 90;
    SaveResult result = Save(request);

    EXPECT_EQ(result.failure, SaveFailure::RenameFailed);
    EXPECT_FALSE(result.renamed || result.rotated || result.fieldsWritten);
    EXPECT_EQ(result.name, "P1010001.JPG");
    EXPECT_EQ(Names(folder), std::set<std::string>{"P1010001.JPG"});
    EXPECT_TRUE(ReadFile(path) == original);
    EXPECT_EQ(Mode(path), 0600u);
    ExpectLoadedTime(path);
    EXPECT_TRUE(StoredBlock(path));
}

// The temporary name of a rename is one no file has: with three names in
// four taken, a pick that did not look would fail nearly every run of five renames.
TEST_F(PhotoSaveTest, RenameTemporaryNameAvoidsNamesInUse) {
    std::string folder = dir.Path();
    std::string original = Sample("cameras/Sony_HDR-HC3.jpg");
    std::string path = AddPhoto(folder, "C0001.JPG", original);
    int taken = 0;
    for (int n = 0; n < 32768; ++n) {
        if (n % 4 == 0) continue;
        std::string name = "VanteloRenameTmp_" + std::to_string(n) + ".TMP";
        WriteFile(folder + name, name);
        ++taken;
    }

    std::string name = "C0001.JPG";
    for (int i = 1; i <= 5; ++i) {
        SaveRequest request = Request(folder, name);
        request.renameEnabled = true;
        request.typedName = "Renamed " + std::to_string(i) + ".jpg";
        SaveResult result = Save(request);
        ASSERT_TRUE(result.Ok()) << request.typedName << ": " << testing::PrintToString(result.failure);
        name = result.name;
    }

    std::set<std::string> names = Names(folder);
    EXPECT_TRUE(names.contains("Renamed 5.jpg"));
    EXPECT_EQ(names.size(), std::size_t(taken) + 1);
    for (int n : {1, 2, 3, 32767}) {
        std::string other = "VanteloRenameTmp_" + std::to_string(n) + ".TMP";
        EXPECT_EQ(ReadFile(folder + other), other);
    }
    EXPECT_TRUE(ImageData(ReadFile(folder + "Renamed 5.jpg")) == ImageData(original));
}

// exiftool reads what a save leaves in a camera's photo. -ec escapes line
// breaks, so each tag is one "-Group:Tag=value" line.
TEST_F(PhotoSaveTest, ExifToolReadsTheSavedFields) {
    std::string version;
    ASSERT_TRUE(RunCommand("exiftool -ver 2>&1", version))
        << "exiftool is needed for this test (libimage-exiftool-perl)";
    std::string original = Sample("cameras/Canon_40D.jpg");
    std::string path = AddPhoto(dir.Path(), "IMG_0001.JPG", original);
    Scan(path);
    SaveRequest request = Request(dir.Path(), "IMG_0001.JPG");
    request.fieldsChanged = true;
    request.keywords = "Reise;Zürich;東京";
    request.caption = "Été à Zürich — 東京";
    request.grade = "★★★";
    request.needsWork = true;
    ASSERT_TRUE(Save(request).Ok());

    std::string output;
    ASSERT_TRUE(RunCommand("exiftool -args -G1 -a -u -n -ec '" + path + "' 2>/dev/null", output));
    std::map<std::string, std::string> tags;
    for (const std::string& line : testing_support::SplitLines(output)) {
        std::size_t equals = line.find('=');
        if (line.starts_with("-") && equals != std::string::npos)
            tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
    }
    std::map<std::string, std::string> expected = {
        {"IFD0:XPKeywords", "Reise;Zürich;東京"},
        {"IFD0:XPComment", "Été à Zürich — 東京"},
        {"ExifIFD:UserComment", "Été à Zürich — 東京"},
        {"ExifIFD:Exif_0xc5c8", "★★★"},
        {"ExifIFD:Exif_0xc575", "true"},
        {"ExifIFD:OriginalFileName", "IMG_0001.JPG"},
        {"IFD0:Make", "Canon"},
    };
    for (const auto& [tag, value] : expected) {
        auto found = tags.find(tag);
        ASSERT_NE(found, tags.end()) << tag;
        EXPECT_EQ(found->second, value) << tag;
    }
    EXPECT_TRUE(ImageData(ReadFile(path)) == ImageData(original));
}

std::vector<platform::SystemCall> g_calls;

int RecordCall(platform::SystemCall call, const char*) {
    g_calls.push_back(call);
    return 0;
}

// Within a larger job a save leaves its folder's sync to the job's batch: the
// photo and the backup file merged beside it are each synced before their
// rename, and the folder once, when the batch ends. A sync right after a
// rename is a folder synced at once.
TEST_F(PhotoSaveTest, SaveInABatchLeavesTheFolderSyncToTheBatchEnd) {
    using enum platform::SystemCall;
    std::string folder = dir.Path();
    std::string path = AddPhoto(folder, "IMG_0001.JPG", Sample("cameras/Canon_40D.jpg"));
    // Loaded, with no backup file yet, the store merges its journal into one at the save.
    backups.SetFolder(folder);
    std::vector<platform::SystemCall> during;
    bool saved = false;
    g_calls.clear();
    platform::SetSystemCallHook(RecordCall);
    {
        platform::FolderSyncBatch batch;
        saved = SavePhoto(WithFields(Request(folder, "IMG_0001.JPG")), backups, [] { return true; }, &batch).Ok();
        during = std::exchange(g_calls, {});
    }
    platform::SetSystemCallHook(nullptr);

    EXPECT_TRUE(saved);
    EXPECT_EQ(std::count(during.begin(), during.end(), Rename), 2) << "the photo and the backup file";
    for (std::size_t i = 1; i < during.size(); ++i)
        EXPECT_FALSE(during[i - 1] == Rename && during[i] == Fsync) << "call " << i;
    EXPECT_EQ(g_calls, std::vector<platform::SystemCall>{Fsync});
    EXPECT_EQ(ReadExif(path).GetKeywords(), "Harbour;Boats");
    EXPECT_EQ(BackedUpBlock(path), BlockAsBackedUp(path));
}

}  // namespace
}  // namespace editor
