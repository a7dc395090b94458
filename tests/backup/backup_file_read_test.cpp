// A large backup file is read in two parts at once; whatever the file holds,
// the records must be those of reading it front to back in one go.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "backup/backup_file_name.h"
#include "backup/backup_file_read.h"
#include "backup/backup_text.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace backup;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

using Seen = std::vector<std::tuple<std::string, std::string, std::time_t>>;

// About 11 MB: large enough to be read in parts.
std::string LargeText() {
    // 150 records each carry 25000 filler bytes in tag 0x927C; the letter cycles with i so
    // neighbouring blocks differ, and the times differ by i.
    std::string text(kBackupHeader);
    for (int i = 0; i < 150; ++i) {
        metadata::ExifData block = backup_fixtures::MakeBlock("Camera " + std::to_string(i));
        block.Append({metadata::kIfd0, 0x927C, metadata::kUndefined, 25000, std::string(25000, char('A' + i % 26))});
        AppendEntry(text, BackupRecord{"IMG_" + std::to_string(i) + ".jpg", block.BuildBlock(), 1700000000 + i});
    }
    return text;
}

Seen InOneGo(const std::string& text) {
    Seen seen;
    ReadBackupText(text, [&](BackupRecord&& r) { seen.emplace_back(r.fileName, r.exifBlock, r.modTime); });
    return seen;
}

Seen FromFile(const std::string& path) {
    Seen seen;
    ReadBackupFile(path, [&](BackupRecord&& r) { seen.emplace_back(r.fileName, r.exifBlock, r.modTime); });
    return seen;
}

// Replaces the first `what` at or after the fraction `where` of the text.
std::function<void(std::string&)> Change(double where, std::string what, std::string with) {
    return [=](std::string& text) {
        // The search starts at a fraction of the size; 0.2 of an 11 MB text starts near 2.2 MB.
        std::size_t at = text.find(what, static_cast<std::size_t>(text.size() * where));
        ASSERT_NE(at, std::string::npos);
        text.replace(at, what.size(), with);
    };
}

}  // namespace

TEST(BackupFileRead, LargeFileGivesTheRecordsOfOneFrontToBackReading) {
    const std::string large = LargeText();
    // The lower bound is 9 MiB (9 << 20).
    ASSERT_GT(large.size(), 9u << 20);
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        // Counts of a one-go reading: a broken time or CR LF entry stops it there (30 at 0.2, 45
        // at 0.3), a cut at three quarters leaves 112 whole records, and a damaged block or a
        // repeated name still gives all 150.
        std::size_t expected;
    } cases[] = {
        {"whole", [](std::string&) {}, 150},
        {"broken time early: nothing after it", Change(0.2, "<modTime>2", "<modTime>x"), 30},
        {"broken time late", Change(0.8, "<modTime>2", "<modTime>x"), 121},
        {"CR LF entry early", Change(0.3, "<entry>\n", "<entry>\r\n"), 45},
        {"CR LF entry just after the middle", Change(0.5, "<entry>\n", "<entry>\r\n"), 75},
        {"damaged block late", Change(0.7, "<exifBlock>\n    ", "<exifBlock>\n    00 00 "), 150},
        {"same name early and late: both, in order", Change(0.5, "IMG_140.jpg", "IMG_1.jpg"), 150},
        {"cut short late", [](std::string& t) { t.resize(t.size() * 3 / 4); }, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = large;
        c.change(text);
        TempDir dir;
        // The file carries the backup name for its folder, as the reader expects.
        std::string path = dir.File(BackupFileName(dir.Path()));
        WriteFile(path, text);
        // The one-go reading of the same text is the reference; the file reading must match it in
        // content and order, duplicates included.
        Seen expected = InOneGo(text);
        EXPECT_EQ(expected.size(), c.expected);
        Seen read = FromFile(path);
        ASSERT_EQ(read.size(), expected.size());
        EXPECT_TRUE(read == expected);
    }
}
