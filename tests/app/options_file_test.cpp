/*
 * Checks the options file's byte format through EncodeSettings and DecodeSettings, and its file
 * handling through LoadSettingsFile, SaveSettingsFile and GetOptionsFilePath. Texts carry a length
 * prefix, and integers take four bytes, least significant first. Decoding starts from the defaults
 * and stops at the first item that the bytes don't complete. The tests that change a process limit
 * or an environment variable put it back before they end.
 */
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "app/options_file.h"
#include "platform/app_paths.h"
#include "tests/support/blocking_pipe.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Two's complement, least significant byte first: Int(300) is 2C 01 00 00, and Int(-5) is FB FF FF
// FF.
std::string Int(std::int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

// Starts from the default settings, so whatever the bytes don't reach keeps its default.
AppSettings Decoded(const std::string& bytes) {
    AppSettings s;
    DecodeSettings(bytes, s);
    return s;
}

}  // namespace

// The 28 items every reader knows take 119 bytes; the photo last worked on follows them.
TEST(OptionsFile, DefaultsAreTheKnownItemsInTheFixedOrderThenTheLastPhoto) {
    AppSettings s;
    std::string bytes = EncodeSettings(s);
    ASSERT_EQ(bytes.size(), 120u);
    // The 16-byte format text with its length byte takes 17 bytes, and the items add up to 119;
    // the last byte is the empty last photo. "\x03" "Ask" is split so that the escape can't
    // swallow the A, and std::string("\x00", 1) is needed because a bare "\x00" converts to an
    // empty string.
    std::string expected = std::string("\x10%Y-%M-%D %K - %C") + Int(1) + Int(1) + Int(1) + Int(1) +
                           std::string("\x00", 1) + "\x03" "Ask" + Int(1) + Int(1) + Int(0) +
                           Int(0) + Int(0) + Int(0) + Int(0) + Int(1) + "\x03" "Ask" +
                           std::string("\x00", 1) + Int(1) + Int(0) + Int(0) + Int(0) + Int(0) +
                           Int(0) + Int(1) + Int(1) + Int(1) + Int(2) + Int(0) + std::string("\x00", 1);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(s.m_nToolTips, 2);
    EXPECT_EQ(s.m_nSortOrder, 0);
}

TEST(OptionsFile, RectanglesAreStoredLeftRightTopBottom) {
    AppSettings s;
    s.m_rcMain = {10, 20, 300, 400};
    s.m_rcPreview = {-5, 6, 7, 8};
    s.m_strLastFolder = "/home/ana/Photos/";
    s.m_strEditor = "/usr/bin/gimp";
    s.m_nToolTips = 7;  // stored as it is, out of range or not
    s.m_strLastPhoto = "/home/ana/Photos/caf\xE9.jpg";  // bytes, as the file system names it
    std::string bytes = EncodeSettings(s);
    // Offset 67, where the main rectangle starts: the format text, four integers, the 17-byte
    // folder with its length byte, "Ask" with its own, then three integers.
    std::size_t main = 1 + 16 + 16 + 1 + 17 + 1 + 3 + 12;
    // Initialized as {10, 20, 300, 400}, it is stored as 10, 300, 20, 400.
    EXPECT_EQ(bytes.substr(main, 16), Int(10) + Int(300) + Int(20) + Int(400));
    // The out-of-range tool tip mode and the non-UTF-8 photo path both come back unchanged.
    EXPECT_EQ(Decoded(bytes), s);
}

TEST(OptionsFile, ShortFileKeepsDefaultsForWhatItLacks) {
    AppSettings defaults;
    AppSettings three = Decoded("\x02%K");
    EXPECT_EQ(three.m_strAutoNameFormat, "%K");
    three.m_strAutoNameFormat = defaults.m_strAutoNameFormat;
    EXPECT_EQ(three, defaults);

    AppSettings changed;
    changed.m_bAutoName = 0;
    changed.m_bSequenceOn = 1;
    changed.m_rcMain = {1, 2, 3, 4};
    std::string bytes = EncodeSettings(changed);
    // 50 bytes: item 11 is where the main rectangle starts, which is offset 67 above less the 17
    // bytes of that folder.
    std::size_t item11 = 1 + 16 + 16 + 1 + 4 + 12;
    // Only two bytes of the rectangle's first value remain, so the rectangle keeps its default
    // while the flags before it are read.
    AppSettings cut = Decoded(bytes.substr(0, item11 + 2));  // in the middle of item 11
    EXPECT_EQ(cut.m_bAutoName, 0);
    EXPECT_EQ(cut.m_bSequenceOn, 1);
    EXPECT_EQ(cut.m_rcMain, SettingsRect{});
}

TEST(OptionsFile, LongTextsUseTheWiderLengthForms) {
    AppSettings s;
    s.m_strAutoNameFormat = std::string(300, 'a');
    std::string bytes = EncodeSettings(s);
    // 300 doesn't fit the one-byte length, so 0xFF is followed by a 16-bit length, 2C 01. 70000
    // doesn't fit 16 bits either, so 0xFF FF FF is followed by a 32-bit length.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\x2C\x01");
    EXPECT_EQ(Decoded(bytes).m_strAutoNameFormat, s.m_strAutoNameFormat);

    s.m_strAutoNameFormat = std::string(70000, 'b');
    bytes = EncodeSettings(s);
    EXPECT_EQ(bytes.substr(0, 7), std::string("\xFF\xFF\xFF") + Int(70000));
    EXPECT_EQ(Decoded(bytes).m_strAutoNameFormat, s.m_strAutoNameFormat);
}

TEST(OptionsFile, ReadsWideAndWindowsTexts) {
    // 0xFF 0xFFFE announces 16-bit characters; then the length in characters.
    std::string wide = std::string("\xFF\xFE\xFF\x03", 4) + std::string("%\0K\0\xE9\0", 6);
    EXPECT_EQ(Decoded(wide).m_strAutoNameFormat, "%K\xC3\xA9");
    EXPECT_EQ(Decoded("\x03" "Caf" "\x01").m_strAutoNameFormat, "Caf");  // cut after the text
    EXPECT_EQ(Decoded("\x04" "Caf\xE9").m_strAutoNameFormat, "Caf\xC3\xA9");  // Windows-1252
}

TEST(OptionsFile, LengthBeyondTheFileIsTheEnd) {
    AppSettings defaults;
    const std::string damaged[] = {
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "abc",  // a 32-bit length of 2 GB
        std::string("\xFF\x00\x10", 3) + "short",                // 4096 announced, 5 there
        std::string("\xFF\xFE\xFF\xFE\xFF\x05", 6),               // wide marker twice
        std::string("\xFF", 1),
    };
    // A length that runs past the end stops decoding there, so not even the first text is taken in
    // part.
    for (const std::string& bytes : damaged) EXPECT_EQ(Decoded(bytes), defaults);
}

TEST(OptionsFile, LoadAndSaveThroughTheFile) {
    TempDir dir;
    std::string path = dir.File("VanteloOptions.dat");
    AppSettings s;
    // With no file, it returns false and leaves the settings as they were.
    EXPECT_FALSE(LoadSettingsFile(path, s)) << "no file: nothing loaded";
    EXPECT_EQ(s, AppSettings{});

    s.m_strLastFolder = "/photos/2026/";
    s.m_nSortOrder = 1;
    ASSERT_TRUE(SaveSettingsFile(path, s));
    AppSettings loaded;
    ASSERT_TRUE(LoadSettingsFile(path, loaded));
    EXPECT_EQ(loaded, s);

    WriteFile(path, "\x02%K");
    AppSettings shortFile;
    EXPECT_TRUE(LoadSettingsFile(path, shortFile)) << "a short file still counts as read";
    EXPECT_EQ(shortFile.m_strAutoNameFormat, "%K");
}

TEST(OptionsFile, FailedSaveLeavesThePreviousFile) {
    TempDir dir;
    std::string path = dir.File("VanteloOptions.dat");
    AppSettings s;
    s.m_strLastFolder = "/first/";
    ASSERT_TRUE(SaveSettingsFile(path, s));

    // A file-size limit makes the write fail part-way, as a full disk would, even for root.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    s.m_strLastFolder = std::string(100000, 'x');
    bool saved = SaveSettingsFile(path, s);
    // The old limit is put back straight after the call, before any assertion can return early.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    AppSettings loaded;
    ASSERT_TRUE(LoadSettingsFile(path, loaded));
    EXPECT_EQ(loaded.m_strLastFolder, "/first/");
    // 127 bytes: the 120 of the defaults plus the 7 of "/first/", so the whole first file is still
    // there, not a cut one.
    EXPECT_EQ(ReadFile(path).size(), EncodeSettings(AppSettings{}).size() + 7);
}

TEST(OptionsFile, TheLastFolderKeepsTheBytesOfItsPath) {
    AppSettings s;
    s.m_strLastFolder = "/photos/caf\xE9 2026/";  // a Latin-1 name, not UTF-8
    s.m_strEditor = "caf\xE9";
    AppSettings read = Decoded(EncodeSettings(s));
    EXPECT_EQ(read.m_strLastFolder, s.m_strLastFolder) << "found again on the next start";
    EXPECT_EQ(read.m_strEditor, "caf\xC3\xA9") << "other texts are still taken as Windows-1252";
}

TEST(OptionsFile, OfAnOversizedFileTheItemsAreReadAndTheRestIgnored) {
    TempDir dir;
    std::string path = dir.File("VanteloOptions.dat");
    AppSettings s;
    s.m_strLastFolder = "/photos/";
    s.m_nSortOrder = 1;
    // 16 MiB and 100 bytes of junk follow the items.
    WriteFile(path, EncodeSettings(s) + std::string((16u << 20) + 100, 'x'));
    AppSettings loaded;
    EXPECT_TRUE(LoadSettingsFile(path, loaded));
    EXPECT_EQ(loaded, s);
}

TEST(OptionsFile, APipeInItsPlaceIsRefusedWithoutWaiting) {
    TempDir dir;
    BlockingPipe pipe(dir.File("VanteloOptions.dat"));
    ASSERT_TRUE(pipe.Created());
    AppSettings s;
    EXPECT_FALSE(LoadSettingsFile(dir.File("VanteloOptions.dat"), s));
    // Loading must fail at once instead of waiting on the pipe, and leave the settings at their
    // defaults.
    EXPECT_EQ(pipe.Releases(), 0) << "the read waited for a writer";
    EXPECT_EQ(s, AppSettings{});
}

// Options live in the user's configuration folder, unless a file already
// beside the program says it is carried with its options.
TEST(OptionsFile, ItsPlaceIsTheConfigurationFolderUnlessAFileIsBesideTheProgram) {
    TempDir config;
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string restore = saved ? saved : "";
    std::string home = config.Path().substr(0, config.Path().size() - 1);  // without its closing slash
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::string exe = platform::ExecutablePath();
    std::string beside = exe.substr(0, exe.rfind('/') + 1) + kOptionsFileName;
    // Removed first, so that the first lookup can't be steered by a file left beside the test
    // program.
    std::remove(beside.c_str());

    std::string path;
    ASSERT_TRUE(GetOptionsFilePath(path));
    EXPECT_EQ(path, home + "/vantelo/" + kOptionsFileName) << "a writable build folder is no place for them";

    // An empty file is enough: its presence alone moves the options beside the program.
    std::FILE* file = std::fopen(beside.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    ASSERT_TRUE(GetOptionsFilePath(path));
    EXPECT_EQ(path, beside);
    std::remove(beside.c_str());

    // Puts the variable back as it was, or unsets it if it was unset, so that later tests see the
    // real environment.
    if (saved) setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}
