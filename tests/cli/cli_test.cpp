// vantelo-cli run as a script runs it: the real executable on copies of the
// camera samples, its exit status, its output, and what exiftool, jpegtran
// and the bytes on disk say afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/options_file.h"
#include "backup/backup_file_name.h"
#include "backup/backup_journal.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::SplitLines;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Every name in the folder, hidden ones included, with the file's
// modification time, mode and a hash of its bytes: what "nothing was
// written" compares.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat st {};
        stat(entry.path().c_str(), &st);
        std::size_t bytes = entry.is_regular_file() ? std::hash<std::string>{}(ReadFile(entry.path())) : 0;
        files[entry.path().string()] = std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                                       " mode " + std::to_string(st.st_mode) + " bytes " + std::to_string(bytes);
    }
    return files;
}

timespec ModifiedTime(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

void ExpectSameTime(const timespec& a, const timespec& b, const std::string& what) {
    EXPECT_EQ(a.tv_sec, b.tv_sec) << what;
    EXPECT_EQ(a.tv_nsec, b.tv_nsec) << what;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The pixels as a viewer decodes them; a lossless turn gives jpegtran's pixels exactly.
std::string Pixels(const std::string& path) {
    std::string pixels;
    EXPECT_TRUE(RunCommand("djpeg -pnm " + Quoted(path), pixels)) << path;
    return pixels;
}

class CliTest : public testing::Test {
protected:
    void SetUp() override {
        std::string version;
        ASSERT_TRUE(RunCommand("exiftool -ver 2>&1", version)) << "exiftool is needed (libimage-exiftool-perl)";
    }

    // The settings come from a file of the test's own, never from the build folder's.
    Outcome Cli(const std::vector<std::string>& args) {
        std::string command = Quoted(VANTELO_CLI) + " --options " + Quoted(optionsFile);
        for (const std::string& arg : args) command += " " + Quoted(arg);
        command += " >" + Quoted(home.File("out")) + " 2>" + Quoted(home.File("err")) + " </dev/null";
        int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = ReadFile(home.File("out"));
        outcome.err = ReadFile(home.File("err"));
        return outcome;
    }

    // Times go by whole seconds: a photo copied in the very second another
    // program then changes it would look unchanged, so every copy is dated back.
    std::string Photo(const std::string& sample, const std::string& name, const std::string& folder = {}) {
        std::string path = (folder.empty() ? dir.Path() : folder) + name;
        testing_support::CopyTestData("cameras/" + sample, path);
        const timespec old[2] = {{1433160000, 0}, {1433160000, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0) << path;
        return path;
    }

    // exiftool's reading, by "Group:Tag"; -ec writes a CR LF as \r\n.
    std::map<std::string, std::string> Tags(const std::string& path) {
        std::string output;
        EXPECT_TRUE(RunCommand("exiftool -args -G1 -a -u -n -ec " + Quoted(path) + " 2>/dev/null", output)) << path;
        std::map<std::string, std::string> tags;
        for (const std::string& line : SplitLines(output)) {
            std::size_t equals = line.find('=');
            if (line.starts_with("-") && equals != std::string::npos)
                tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
        }
        return tags;
    }

    void Exiftool(const std::string& arguments) {
        std::string output;
        ASSERT_TRUE(RunCommand("exiftool -q -m -overwrite_original " + arguments + " 2>&1", output)) << output;
    }

    void WriteOptions(const AppSettings& settings) { WriteFile(optionsFile, EncodeSettings(settings)); }

    std::string BackupText() { return ReadFile(dir.Path() + backup::BackupFileName(dir.Path())); }

    TempDir dir, home;
    std::string optionsFile = home.File("VanteloOptions.dat");
};

// Each error is one line that names what failed.
void ExpectErrorLines(const Outcome& outcome, const std::vector<std::string>& mentions) {
    std::vector<std::string> lines = SplitLines(outcome.err);
    ASSERT_EQ(lines.size(), mentions.size()) << outcome.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("vantelo-cli: ")) << lines[i];
        EXPECT_NE(lines[i].find(mentions[i]), std::string::npos) << lines[i] << " should mention " << mentions[i];
    }
}

TEST_F(CliTest, SetWritesTheFieldsAsTheSaveDoes) {
    std::string path = Photo("Canon_40D.jpg", "IMG_0001.JPG");
    timespec before = ModifiedTime(path);
    Outcome set = Cli({"set", path, "--keywords", "Reise;Zürich;東京", "--caption", "Été à Zürich\nzweite Zeile",
                       "--grade", "★★★", "--needs-work", "yes"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out + set.err, "");  // no progress bar where no terminal watches

    std::map<std::string, std::string> tags = Tags(path);
    EXPECT_EQ(tags["IFD0:XPKeywords"], "Reise;Zürich;東京");
    EXPECT_EQ(tags["IFD0:XPComment"], "Été à Zürich\\r\\nzweite Zeile");
    EXPECT_EQ(tags["ExifIFD:UserComment"], "Été à Zürich\\r\\nzweite Zeile");
    EXPECT_EQ(tags["ExifIFD:Exif_0xc5c8"], "★★★");
    EXPECT_EQ(tags["ExifIFD:Exif_0xc575"], "true");
    EXPECT_EQ(tags["ExifIFD:OriginalFileName"], "IMG_0001.JPG");
    EXPECT_EQ(tags["IFD0:Make"], "Canon");
    ExpectSameTime(ModifiedTime(path), before, "the modification time");
    EXPECT_NE(BackupText().find("<filename>IMG_0001.JPG</filename>"), std::string::npos);

    // A field not named keeps what the photo holds.
    ASSERT_EQ(Cli({"set", path, "--grade", "2", "--needs-work", "no"}).status, 0);
    tags = Tags(path);
    EXPECT_EQ(tags["IFD0:XPKeywords"], "Reise;Zürich;東京");
    EXPECT_EQ(tags["ExifIFD:UserComment"], "Été à Zürich\\r\\nzweite Zeile");
    EXPECT_EQ(tags["ExifIFD:Exif_0xc5c8"], "2");
    EXPECT_EQ(tags["ExifIFD:Exif_0xc575"], "false");
}

TEST_F(CliTest, ReadOnlyPhotoIsChangedOnlyWithForce) {
    std::string path = Photo("Nikon_D70.jpg", "DSC_0001.JPG");
    chmod(path.c_str(), 0444);
    std::string original = ReadFile(path);
    timespec before = ModifiedTime(path);

    Outcome refused = Cli({"set", path, "--keywords", "Harbour"});
    EXPECT_EQ(refused.status, 1);
    ExpectErrorLines(refused, {path + ": the photo is read-only"});
    EXPECT_EQ(ReadFile(path), original);

    Outcome forced = Cli({"set", path, "--keywords", "Harbour", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(Tags(path)["IFD0:XPKeywords"], "Harbour");
    EXPECT_EQ(Mode(path), 0444u);
    ExpectSameTime(ModifiedTime(path), before, "the modification time");
}

// The folder's backup holds the block of the photo's last save; a photo
// changed since by another program must not lose that program's tags to it.
TEST_F(CliTest, SaveStartsFromWhatThePhotoHoldsNow) {
    std::string path = Photo("Canon_40D.jpg", "IMG_0002.JPG");
    ASSERT_EQ(Cli({"set", path, "--keywords", "first"}).status, 0);
    Exiftool("-Artist='Another program' " + Quoted(path));
    ASSERT_EQ(Cli({"set", path, "--grade", "3"}).status, 0);
    std::map<std::string, std::string> tags = Tags(path);
    EXPECT_EQ(tags["IFD0:Artist"], "Another program");
    EXPECT_EQ(tags["IFD0:XPKeywords"], "first");
    EXPECT_EQ(tags["ExifIFD:Exif_0xc5c8"], "3");
}

// Many photos are saved in runs, several written at a time while the next
// run is read: every photo gets its fields, each failure is told once and
// names its photo, a photo given twice is saved from what the first save
// left, and a stripped photo among them takes its block from the backup.
TEST_F(CliTest, SetOverManyPhotosSavesEachOnce) {
    std::vector<std::string> photos;
    for (int i = 1; i <= 40; ++i)
        photos.push_back(Photo(i % 2 ? "Canon_40D.jpg" : "Pentax_K10D.jpg", "IMG_" + std::to_string(1000 + i) + ".JPG"));
    ASSERT_EQ(Cli({"backup", dir.Path()}).status, 0);
    const std::string stripped = photos[25];
    Exiftool("-all= " + Quoted(stripped));
    for (int readOnly : {4, 33}) chmod(photos[readOnly].c_str(), 0444);
    const std::string untouched = ReadFile(photos[33]);
    timespec before = ModifiedTime(photos[20]);

    std::vector<std::string> args = {"set", "--keywords", "Regatta;Sails", "--caption", "Sails at noon"};
    args.insert(args.end(), photos.begin(), photos.end());
    args.push_back(photos[7]);
    Outcome set = Cli(args);
    EXPECT_EQ(set.status, 1);
    ExpectErrorLines(set, {photos[4] + ": the photo is read-only", photos[33] + ": the photo is read-only"});
    EXPECT_EQ(ReadFile(photos[33]), untouched);
    ExpectSameTime(ModifiedTime(photos[20]), before, "the modification time");

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < photos.size(); ++i)
        if (i != 4 && i != 33) expected.push_back(photos[i]);
    std::vector<std::string> found = SplitLines(Cli({"search", dir.Path(), "--keywords", "regatta"}).out);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    for (const std::string& photo : {photos[7], stripped, photos[38]}) {
        std::map<std::string, std::string> tags = Tags(photo);
        EXPECT_EQ(tags["IFD0:XPKeywords"], "Regatta;Sails") << photo;
        EXPECT_EQ(tags["XMP-dc:Subject"], "Regatta, Sails") << photo;
        EXPECT_EQ(tags["ExifIFD:UserComment"], "Sails at noon") << photo;
        EXPECT_FALSE(tags["IFD0:Make"].empty()) << photo << " lost its camera data";
    }
    Exiftool("-all= " + Quoted(photos[38]));
    ASSERT_EQ(Cli({"backup", dir.Path()}).status, 0);
    EXPECT_EQ(Tags(photos[38])["IFD0:XPKeywords"], "Regatta;Sails") << "the backup lacks a save";
}

TEST_F(CliTest, ExitStatusSaysWhetherEverythingSucceeded) {
    std::string good = Photo("Canon_40D.jpg", "good.jpg");
    WriteFile(dir.File("notes.jpg"), "not a photo");
    std::filesystem::create_directory(dir.File("album.jpg"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {{"set", good, "--grade", "1"}, 0, {}},
        {{"set", dir.File("missing.jpg"), good, "--grade", "2"}, 1, {"missing.jpg: no such file"}},
        {{"set", dir.File("notes.jpg"), "--grade", "2"}, 1, {"notes.jpg: cannot be read as a JPEG photo"}},
        {{"info", dir.File("album.jpg")}, 1, {"album.jpg: is a folder"}},
        {{"search", dir.File("nowhere")}, 1, {"nowhere: no such folder"}},
        {{}, 2, {"A subcommand is required"}},
        {{"set", good}, 2, {"set: give at least one of"}},
        {{"set", good, "--needs-work", "maybe"}, 2, {"set: --needs-work"}},
        {{"set", good, "--colour", "red"}, 2, {"set: "}},
        {{"set", good, "--keywords", "caf\xE9"}, 2, {"the text is not UTF-8"}},
        {{"rotate", good, "sideways"}, 2, {"rotate: DIRECTION"}},
        {{"rename", good, "--start", ""}, 2, {"rename: --start"}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> before = Snapshot(dir.Path());
        Outcome outcome = Cli(c.args);
        std::string what = c.args.empty() ? "(no arguments)" : c.args[0] + " " + c.args.back();
        EXPECT_EQ(outcome.status, c.status) << what << ": " << outcome.err;
        ExpectErrorLines(outcome, c.errors);
        if (c.status == 2) {
            EXPECT_EQ(Snapshot(dir.Path()), before) << what << " changed files";
        }
    }
    EXPECT_EQ(Tags(good)["ExifIFD:Exif_0xc5c8"], "2");  // the good photo beside a missing one was saved
}

TEST_F(CliTest, HelpForEveryCommand) {
    for (const char* command : {"info", "set", "rename", "rotate", "backup", "search"}) {
        Outcome help = Cli({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find(std::string("Usage: vantelo-cli ") + command), std::string::npos) << help.out;
    }
}

TEST_F(CliTest, RenameNumbersThePhotosAndNeverOverwritesAnotherFile) {
    std::vector<std::string> photos = {Photo("Canon_40D.jpg", "a.jpg"), Photo("Nikon_D70.jpg", "b.jpg"),
                                       Photo("Pentax_K10D.jpg", "c.jpg")};
    WriteFile(dir.File("Trip 2.jpg"), "someone else's file");
    Outcome rename = Cli({"rename", "--format", "Trip %S", "--start", "1", photos[0], photos[1], photos[2]});
    EXPECT_EQ(rename.status, 1);
    ExpectErrorLines(rename, {"b.jpg: another file is already named \"Trip 2.jpg\""});
    EXPECT_EQ(rename.out,
              photos[0] + " -> " + dir.File("Trip 1.jpg") + "\n" + photos[2] + " -> " + dir.File("Trip 3.jpg") + "\n");
    EXPECT_EQ(ReadFile(dir.File("Trip 2.jpg")), "someone else's file");
    EXPECT_EQ(testing_support::FolderNames(dir),
              (std::vector<std::string>{backup::BackupFileName(dir.Path()), "Trip 1.jpg", "Trip 2.jpg", "Trip 3.jpg",
                                        "b.jpg"}));
    // The first name stays in the photo, and the backup follows the new name.
    EXPECT_EQ(Tags(dir.File("Trip 3.jpg"))["ExifIFD:OriginalFileName"], "c.jpg");
    std::string backupText = BackupText();
    EXPECT_NE(backupText.find("<filename>Trip 3.jpg</filename>"), std::string::npos);
    EXPECT_EQ(backupText.find("<filename>c.jpg</filename>"), std::string::npos);
}

// A dry run tells exactly what the real run then does, and writes nothing:
// no photo, no name, no backup file.
TEST_F(CliTest, RenameDryRunForetellsTheRunAndWritesNothing) {
    std::vector<std::string> args = {"rename", "--format", "%K %S", "--start", "7"};
    for (const char* name : {"x.jpg", "y.jpg", "z.jpg"}) args.push_back(Photo("Canon_40D.jpg", name));
    Exiftool("-XPKeywords=Beach " + Quoted(args[5]) + " " + Quoted(args[6]));
    WriteFile(dir.File("Beach 8.jpg"), "taken");

    std::map<std::string, std::string> before = Snapshot(dir.Path());
    std::vector<std::string> dry = args;
    dry.push_back("--dry-run");
    Outcome planned = Cli(dry);
    EXPECT_EQ(Snapshot(dir.Path()), before);

    Outcome done = Cli(args);
    EXPECT_EQ(planned.status, 1);
    EXPECT_EQ(planned.out,
              args[5] + " -> " + dir.File("Beach 7.jpg") + "\n" + args[7] + " -> " + dir.File(" 9.jpg") + "\n");
    EXPECT_EQ(planned.out, done.out);
    EXPECT_EQ(planned.err, done.err);
    EXPECT_EQ(planned.status, done.status);
}

TEST_F(CliTest, RenameTakesTheOptionsFileFormat) {
    std::string path = Photo("Canon_40D.jpg", "IMG_0001.JPG");
    AppSettings settings;
    settings.m_strAutoNameFormat = "%Y %O-%N";
    WriteOptions(settings);
    Outcome rename = Cli({"rename", path});
    EXPECT_EQ(rename.status, 0) << rename.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("2008 IMG_0001-0001.jpg"))) << rename.out;
}

// Without numbers, a photo the format gives no name keeps its own, rather
// than the name of the photo before it, which is taken.
TEST_F(CliTest, RenameLeavesAPhotoTheFormatGivesNoName) {
    std::string first = Photo("Canon_40D.jpg", "a.jpg"), second = Photo("Pentax_K10D.jpg", "b.jpg");
    Outcome rename = Cli({"rename", "--format", "%K", first, second});
    EXPECT_EQ(rename.status, 0) << rename.err;
    EXPECT_EQ(rename.out + rename.err, "");
    EXPECT_TRUE(std::filesystem::exists(first) && std::filesystem::exists(second));
}

// The picture a viewer shows turns as asked, from the way it showed it: the
// pixels turn (as jpegtran -perfect turns them) when every block of them turns
// whole, else they stay and the Orientation takes the turn.
TEST_F(CliTest, RotateTurnsWhatAViewerShows) {
    struct Case {
        const char* sample;
        const char* direction;
        const char* jpegtran;  // nullptr: the pixels stay
        const char* orientation;
        const char* width;     // ExifImageWidth afterwards
    } cases[] = {
        // 480 x 360 at 4:2:0, Orientation 1: whole block columns, not rows.
        {"cameras/Canon_PowerShot_S40.jpg", "left", "-rotate 270", "1", "1704"},
        {"cameras/Canon_PowerShot_S40.jpg", "right", nullptr, "6", "2272"},
        // 450 x 600 at 4:2:0, Orientation 6: no side is whole blocks.
        {"orientation/landscape_6.jpg", "right", nullptr, "3", nullptr},
        {"orientation/landscape_6.jpg", "180", nullptr, "8", nullptr},
        {"orientation/landscape_6.jpg", "left", nullptr, "1", nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string what = std::string(c.sample) + " " + c.direction;
        std::string path = dir.File("turned-" + std::to_string(index++) + ".jpg");
        testing_support::CopyTestData(c.sample, path);
        const timespec old[2] = {{1433160000, 0}, {1433160000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        std::map<std::string, std::string> before = Tags(path);
        std::string expected = path;
        if (c.jpegtran) {
            expected = home.File("jpegtran.jpg");
            ASSERT_EQ(std::system(("jpegtran -copy all -perfect " + std::string(c.jpegtran) + " -outfile " +
                                   Quoted(expected) + " " + Quoted(path))
                                      .c_str()),
                      0);
        }
        std::string pixels = Pixels(expected);
        Outcome rotate = Cli({"rotate", path, c.direction});
        EXPECT_EQ(rotate.status, 0) << rotate.err;
        EXPECT_TRUE(Pixels(path) == pixels) << what;
        std::map<std::string, std::string> after = Tags(path);
        EXPECT_EQ(after["IFD0:Orientation"], c.orientation) << what;
        if (c.width) {
            EXPECT_EQ(after["ExifIFD:ExifImageWidth"], c.width) << what;
        }
        EXPECT_EQ(after["IFD0:Make"], before["IFD0:Make"]) << what;
        ExpectSameTime(ModifiedTime(path), old[1], what);
    }
}

TEST_F(CliTest, BackupRestoresWhatAnotherProgramStripped) {
    std::filesystem::create_directory(dir.File("sub"));
    std::string top = Photo("Canon_40D.jpg", "top.jpg");
    std::string locked = Photo("Olympus_C8080WZ.jpg", "locked.jpg");
    std::string below = Photo("Pentax_K10D.jpg", "below.jpg", dir.File("sub/"));
    Outcome first = Cli({"backup", "--recursive", dir.Path()});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "- 3 photo(s) had new EXIF data (now backed up).\n- No photos were missing EXIF data.\n");

    for (const std::string& path : {top, locked, below}) Exiftool("-all= " + Quoted(path));
    chmod(locked.c_str(), 0444);
    Outcome second = Cli({"backup", "-r", dir.Path()});
    EXPECT_EQ(second.status, 1);
    ExpectErrorLines(second, {"locked.jpg: its EXIF data could not be restored"});
    EXPECT_EQ(second.out,
              "- No new EXIF data found to back up.\n\n- 3 photo(s) were missing EXIF data (2 restored).\n\n"
              "- 1 photo(s) could not be restored (possibly\n  because the files are marked read-only)\n");
    EXPECT_EQ(Tags(top)["IFD0:Make"], "Canon");
    EXPECT_EQ(Tags(below)["IFD0:Make"], "PENTAX Corporation");
    EXPECT_EQ(Tags(locked).count("IFD0:Make"), 0u);
}

// In a folder of many photos a save goes into the backup's journal, not its
// file; the next runs find it there all the same: a search by the new
// keywords finds photos another program stripped since, and the backup gives
// them back the fields of their last saves, never older ones.
TEST_F(CliTest, SavesInTheJournalComeBackToStrippedPhotos) {
    std::vector<std::string> photos;
    for (int i = 1; i <= 12; ++i) photos.push_back(Photo("Canon_40D.jpg", "p" + std::to_string(100 + i) + ".jpg"));
    ASSERT_EQ(Cli({"backup", dir.Path()}).status, 0);
    const std::string backedUp = BackupText();
    Outcome set = Cli({"set", photos[0], photos[1], "--keywords", "Regatta", "--caption", "Sails at noon"});
    ASSERT_EQ(set.status, 0) << set.err;
    ASSERT_EQ(BackupText(), backedUp) << "the saves are meant to stay in the journal";
    ASSERT_EQ(Cli({"set", photos[0], "--grade", "4"}).status, 0);
    Exiftool("-all= " + Quoted(photos[0]) + " " + Quoted(photos[1]));

    Outcome search = Cli({"search", dir.Path(), "--keywords", "regatta"});
    std::vector<std::string> found = SplitLines(search.out);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{photos[0], photos[1]}));

    Outcome restore = Cli({"backup", dir.Path()});
    EXPECT_EQ(restore.status, 0) << restore.err;
    for (const std::string& photo : {photos[0], photos[1]}) {
        std::map<std::string, std::string> tags = Tags(photo);
        EXPECT_EQ(tags["IFD0:Make"], "Canon") << photo;
        EXPECT_EQ(tags["IFD0:XPKeywords"], "Regatta") << photo;
        EXPECT_EQ(tags["ExifIFD:UserComment"], "Sails at noon") << photo;
        EXPECT_EQ(tags["ExifIFD:Exif_0xc5c8"], photo == photos[0] ? "4" : "") << photo;
    }
}

TEST_F(CliTest, SearchListsTheMatchesInTheListsOrder) {
    std::filesystem::create_directory(dir.File("sub"));
    // By date the order is c, a, b; by name a, b, c.
    const std::pair<const char*, const char*> photos[] = {
        {"a.jpg", "2005:01:01 10:00:00"}, {"b.jpg", "2006:01:01 10:00:00"}, {"sub/c.jpg", "2004:01:01 10:00:00"}};
    for (const auto& [name, taken] : photos) {
        std::string path = Photo("Canon_40D.jpg", name);
        Exiftool("-DateTimeOriginal='" + std::string(taken) + "' " + Quoted(path));
        ASSERT_EQ(Cli({"set", path, "--keywords", "BEACHES and sun"}).status, 0);
    }
    ASSERT_EQ(Cli({"set", dir.File("b.jpg"), "--keywords", "", "--caption", "Été"}).status, 0);

    auto search = [&](const std::vector<std::string>& criteria) {
        std::vector<std::string> args = {"search", dir.Path()};
        args.insert(args.end(), criteria.begin(), criteria.end());
        Outcome outcome = Cli(args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome.out;
    };
    std::string a = dir.File("a.jpg") + "\n", b = dir.File("b.jpg") + "\n", c = dir.File("sub/c.jpg") + "\n";
    EXPECT_EQ(search({"-r"}), c + a + b);
    EXPECT_EQ(search({"-r", "--keywords", "beach"}), c + a);
    EXPECT_EQ(search({"--keywords", "beach"}), a);
    EXPECT_EQ(search({"-r", "--keywords", "\"\""}), b);
    EXPECT_EQ(search({"-r", "--caption", "ÉT", "--name", "B"}), b);
    EXPECT_EQ(search({"-r", "--grade", "1"}), "");

    AppSettings byName;
    byName.m_nSortOrder = 1;
    WriteOptions(byName);
    EXPECT_EQ(search({"-r"}), a + b + c);
}

// A search finds a stripped photo by the fields its backup holds, and leaves
// it to be restored by the next backup run.
TEST_F(CliTest, SearchLeavesStrippedPhotosToBeRestored) {
    std::string path = Photo("Canon_40D.jpg", "a.jpg");
    ASSERT_EQ(Cli({"set", path, "--keywords", "Beach"}).status, 0);
    Exiftool("-all= " + Quoted(path));
    Outcome search = Cli({"search", dir.Path(), "--keywords", "beach"});
    EXPECT_EQ(search.out, path + "\n") << search.err;
    EXPECT_EQ(Tags(path).count("IFD0:Make"), 0u);  // a search restores nothing

    Outcome backup = Cli({"backup", dir.Path()});
    EXPECT_EQ(backup.out,
              "- No new EXIF data found to back up.\n\n- 1 photo(s) were missing EXIF data (1 restored).\n");
    EXPECT_EQ(Tags(path)["IFD0:XPKeywords"], "Beach");
}

// A tagger that keeps the photo's time (exiftool -P) has changed it since the
// backup was written: the search sees the new fields, not the backed-up ones.
TEST_F(CliTest, SearchSeesAPhotoChangedWithItsTimeKept) {
    std::string zebra = Photo("Canon_40D.jpg", "z.jpg");
    std::string horse = Photo("Canon_40D.jpg", "h.jpg");
    for (const std::string& path : {zebra, horse}) ASSERT_EQ(Cli({"set", path, "--keywords", "Horse"}).status, 0);
    ASSERT_EQ(Cli({"search", dir.Path(), "--keywords", "horse"}).out, horse + "\n" + zebra + "\n");
    timespec before = ModifiedTime(zebra);
    Exiftool("-P -XPKeywords=Zebra " + Quoted(zebra));
    ExpectSameTime(ModifiedTime(zebra), before, "exiftool -P keeps the time");

    const std::pair<const char*, std::string> cases[] = {{"zebra", zebra + "\n"}, {"horse", horse + "\n"}};
    for (const auto& [keywords, found] : cases) {
        Outcome search = Cli({"search", dir.Path(), "--keywords", keywords});
        EXPECT_EQ(search.out, found) << keywords << search.err;
    }
}

// A backup file that cannot be read may hold the only copy of captions that
// other programs stripped: the save of a photo goes on, and the file stays as
// it is. A directory in its place cannot be read even by root; mode 000 can.
// Nor may a link in its place lead the save to change another file.
TEST_F(CliTest, BackupThatCannotBeReadIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const std::string& backup, const std::string& elsewhere)> make;
        const char* said;
    } cases[] = {
        {"a directory", [](const std::string& backup, const std::string&) { std::filesystem::create_directory(backup); },
         "cannot be read; it is left as it is"},
        {"mode 000",
         [](const std::string& backup, const std::string&) {
             WriteFile(backup, "kept");
             chmod(backup.c_str(), 0);
         },
         "cannot be read; it is left as it is"},
        {"a link to a read-only file",
         [](const std::string& backup, const std::string& elsewhere) {
             WriteFile(elsewhere, "kept");
             chmod(elsewhere.c_str(), 0444);
             std::filesystem::create_symlink(elsewhere, backup);
         },
         // The save goes to the journal: a file that is only read-only is met by the next merge.
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "mode 000" && geteuid() == 0) continue;  // root reads it all the same
        TempDir folder;
        std::string photo = Photo("Canon_40D.jpg", "a.jpg", folder.Path());
        std::string backup = folder.Path() + backup::BackupFileName(folder.Path());
        std::string elsewhere = home.File("elsewhere");
        c.make(backup, elsewhere);
        auto before = Snapshot(folder.Path());
        std::string elsewhereBefore = std::filesystem::exists(elsewhere) ? Snapshot(home.Path())[elsewhere] : "";

        Outcome set = Cli({"set", photo, "--keywords", "Kept"});
        EXPECT_EQ(Tags(photo)["IFD0:XPKeywords"], "Kept") << "the photo is saved";
        if (*c.said) EXPECT_NE(set.err.find(c.said), std::string::npos) << set.err;
        EXPECT_NE(ReadFile(backup::JournalPathOf(backup)).find("<filename>a.jpg</filename>"), std::string::npos)
            << "the journal holds the save";
        auto after = Snapshot(folder.Path());
        EXPECT_EQ(after.count(backup), 1u);
        EXPECT_EQ(after[backup], before[backup]) << "the backup is left as it is";
        if (!elsewhereBefore.empty()) EXPECT_EQ(Snapshot(home.Path())[elsewhere], elsewhereBefore) << "not followed";
        EXPECT_TRUE(std::filesystem::is_symlink(backup) == (std::string(c.what) == "a link to a read-only file"));
        chmod(backup.c_str(), 0600);
    }
}

// Scripts read --json with any JSON reader: valid UTF-8 even for a file name
// that is not, every text escaped, the fields as the photo holds them.
TEST_F(CliTest, InfoJsonIsValidUtf8) {
    std::string path = Photo("Canon_40D.jpg", "caf\xE9.jpg");
    ASSERT_EQ(Cli({"set", path, "--keywords", "Zürich \"Altstadt\" \\ 東京", "--caption", "one\ntwo", "--grade", "★",
                   "--needs-work", "yes"})
                  .status,
              0);
    Outcome info = Cli({"info", "--json", path, dir.File("missing.jpg")});
    EXPECT_EQ(info.status, 1);
    ExpectErrorLines(info, {"missing.jpg: no such file"});
    WriteFile(home.File("info.json"), info.out);

    // Perl's strict UTF-8 JSON reader; each decoded value printed on its own line.
    std::string decoded;
    ASSERT_TRUE(
        RunCommand("perl -MJSON::PP -e 'local $/; binmode STDOUT, \":utf8\"; "
                   "my $photos = JSON::PP->new->utf8->decode(<STDIN>); "
                   "for my $p (@$photos) { print join(\"|\", $p->{path}, $p->{keywords}, $p->{caption}, "
                   "$p->{grade}, $p->{needsWork} ? \"yes\" : \"no\", $p->{firstFileName}, $p->{dateTaken}, "
                   "$p->{camera}[0]{description}, $p->{camera}[0]{value}, scalar @$photos), \"\\n\" }' < " +
                       Quoted(home.File("info.json")) + " 2>&1",
                   decoded))
        << decoded << "\n"
        << info.out;
    // The first file name was stored as the bytes it had; read back, a byte that is no UTF-8 is Windows-1252.
    EXPECT_EQ(decoded, dir.File("caf\xEF\xBF\xBD.jpg") +
                           "|Zürich \"Altstadt\" \\ 東京|one\r\ntwo|★|yes|café.jpg|"
                           "2008-05-30 15:56:01|Camera maker|Canon|1\n");
}

}  // namespace
