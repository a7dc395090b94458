// The journal beside a folder's backup file: entries appended whole even
// after a torn one, a failed append leaving it as it was, merged entries
// dropped; and what loading the folder believes of them, asked of the photos
// themselves: what the scan lists, what it offers to repair, and which
// records it trusts without reading the photo.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "backup/backup_file_name.h"
#include "backup/backup_journal.h"
#include "backup/backup_store.h"
#include "backup/backup_text.h"
#include "metadata/jpeg_file.h"
#include "platform/clock.h"
#include "platform/system_calls.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/folder/scan_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace backup;
using namespace backup_fixtures;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::string Entry(const std::string& name, const std::string& make) {
    BackupRecord record{name, MakeBlock(make).BuildBlock(), 1433160000};
    std::string out;
    AppendEntry(out, record);
    return out;
}

// The journal's entries as "name:maker", a removal as "name:removed".
std::vector<std::string> Entries(BackupJournal& journal) {
    std::vector<BackupRecord> records;
    journal.Read(records);
    std::vector<std::string> out;
    for (const BackupRecord& record : records) {
        out.push_back(record.fileName + ":" + (record.removed ? "removed" : MakeOf(record.exifBlock.View())));
    }
    return out;
}

}  // namespace

// A crash, or a disk that filled, may leave the last entry cut short; the
// next entry must not be read as the rest of it.
TEST(BackupJournal, AnEntryAppendedAfterATornOneReadsWhole) {
    const std::string header(kBackupHeader), first = Entry("a.jpg", "A"), second = Entry("b.jpg", "B");
    struct Case {
        const char* what;
        std::size_t keep;  // bytes of header + first + second left on the disk
        std::vector<std::string> before, after;
    } cases[] = {
        {"the header cut short", 20, {}, {"c.jpg:C"}},
        {"the first entry cut in its end tag", header.size() + first.size() - 10, {}, {"c.jpg:C"}},
        {"the second entry just begun", header.size() + first.size() + 3, {"a.jpg:A"}, {"a.jpg:A", "c.jpg:C"}},
        {"the second entry cut in its block", header.size() + first.size() + second.size() / 2, {"a.jpg:A"},
         {"a.jpg:A", "c.jpg:C"}},
        {"the second entry short of its end", header.size() + first.size() + second.size() - 5, {"a.jpg:A"},
         {"a.jpg:A", "c.jpg:C"}},
        {"nothing torn", header.size() + first.size() + second.size(), {"a.jpg:A", "b.jpg:B"},
         {"a.jpg:A", "b.jpg:B", "c.jpg:C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.File("journal");
        WriteFile(path, (header + first + second).substr(0, c.keep));
        BackupJournal journal;
        journal.Bind(path);
        EXPECT_EQ(Entries(journal), c.before);
        std::string error;
        ASSERT_TRUE(journal.Append(Entry("c.jpg", "C"), error)) << error;
        BackupJournal reread;
        reread.Bind(path);
        EXPECT_EQ(Entries(reread), c.after);
        std::string text = ReadFile(path);
        EXPECT_TRUE(text.starts_with(header) && text.ends_with("</entry>\n\n\n"));
        EXPECT_EQ(journal.Size(), text.size());
    }
}

namespace {

struct FailingWrites {
    FailingWrites() {
        platform::SetSystemCallHook([](platform::SystemCall call, const char*) {
            return call == platform::SystemCall::Write ? ENOSPC : 0;
        });
    }
    ~FailingWrites() { platform::SetSystemCallHook(nullptr); }
};

}  // namespace

// A full disk: the journal stays as it was, and where there was none, there is
// still none, rather than an empty file that no merge would remove.
TEST(BackupJournal, AppendOnAFullDiskLeavesTheJournalAsItWas) {
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing ? "a journal with an entry" : "no journal yet");
        TempDir dir;
        std::string path = dir.File("journal");
        BackupJournal journal;
        journal.Bind(path);
        std::string error;
        if (existing) {
            ASSERT_TRUE(journal.Append(Entry("a.jpg", "A"), error)) << error;
        }
        std::string before = existing ? ReadFile(path) : std::string();
        {
            FailingWrites full;
            EXPECT_FALSE(journal.Append(Entry("b.jpg", "B"), error));
        }
        EXPECT_EQ(std::filesystem::exists(path), existing);
        if (existing) {
            EXPECT_EQ(ReadFile(path), before);
        }
    }
}

// A merge in the background writes the backup file with what the journal held
// when it began; entries saves appended meanwhile must stay for the next one.
TEST(BackupJournal, DroppingMergedEntriesKeepsThoseAppendedSince) {
    TempDir dir;
    std::string path = dir.File("journal"), error;
    BackupJournal journal;
    journal.Bind(path);
    ASSERT_TRUE(journal.Append(Entry("a.jpg", "A"), error));
    std::uint64_t merged = journal.Size();
    ASSERT_TRUE(journal.Append(Entry("b.jpg", "B"), error));
    ASSERT_TRUE(journal.DropUpTo(merged, error)) << error;
    EXPECT_EQ(Entries(journal), (std::vector<std::string>{"b.jpg:B"}));
    ASSERT_TRUE(journal.DropUpTo(journal.Size(), error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing left to keep";
}

namespace {

constexpr std::time_t kPhotoTime = 1433160000;

// What the user saved into a photo, one version after another.
struct Version {
    const char* keywords;
    const char* caption;
};
const Version kVersions[] = {
    {"Meadow", "First light"},
    {"Harbour", "Evening tide"},
    {"Dunes", "Wind on the sand"},
};
constexpr int kNone = -1, kStripped = -2, kGone = -3, kRemoved = -4;

std::string Sample() { return ReadFile(testing_support::TestDataPath("cameras/Canon_40D.jpg")); }

metadata::ExifData Block(int version) {
    static const metadata::ExifData sample = [] {
        metadata::ExifData read;
        metadata::ReadPhotoExif(testing_support::TestDataPath("cameras/Canon_40D.jpg"), read);
        return read;
    }();
    metadata::ExifData exif;
    exif.CopyFrom(sample);
    exif.SetKeywords(kVersions[version].keywords);
    exif.SetCaption(kVersions[version].caption);
    exif.SetOriginalFileName("a.jpg");
    return exif;
}

// Which version a block holds, by its fields; kNone for none of them.
int VersionOf(const metadata::ExifData& exif) {
    for (int version = 0; version < int(std::size(kVersions)); ++version)
        if (exif.GetKeywords() == kVersions[version].keywords && exif.GetCaption() == kVersions[version].caption)
            return version;
    return kNone;
}

// The photo holding `version` (or stripped, or gone), with its old time.
void PutPhoto(const std::string& path, int version) {
    std::filesystem::remove(path);
    if (version == kGone) return;
    WriteFile(path, version == kStripped ? scan_fixtures::StrippedSample("cameras/Canon_40D.jpg") : Sample());
    if (version >= 0) {
        metadata::ExifData exif = Block(version);
        ASSERT_TRUE(metadata::WritePhotoExif(path, exif));
    }
    SetModified(path, kPhotoTime);
}

// The backup file as a scan of the photo leaves it, written after the
// photo's last change, so that it vouches for the photo as it is.
void BackUp(const std::string& path, int version) {
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(path, status));
    while (platform::FileClockNowNs() <= status.changedNs) std::this_thread::yield();
    BackupStore store;
    store.SetExif(path, Block(version));
    store.SetModTime(path, kPhotoTime);
    ASSERT_TRUE(store.Save());
}

// Entries as a save's Intend writes them: the block the save builds, and the
// time the photo is to keep.
void Journal(const std::string& backupPath, const std::string& name, const std::vector<int>& versions) {
    std::string entries;
    for (int version : versions) {
        if (version == kRemoved) {
            AppendRemoval(entries, name);
            continue;
        }
        metadata::ExifData copy = Block(version);
        AppendEntry(entries, BackupRecord{name, BlockBytes(copy.BuildBlock(false)), kPhotoTime});
    }
    BackupJournal journal;
    journal.Bind(JournalPathOf(backupPath));
    std::string error;
    ASSERT_TRUE(journal.Append(entries, error)) << error;
}

}  // namespace

// Each save's record goes into the journal before the photo is replaced, so
// an entry may stand for a write that never happened, or a photo may have
// been stripped since. Loading believes, for each photo, the last entry the
// photo holds; a stripped photo gets back the last one; a photo that holds
// none is read again.
TEST(JournalReplay, EachPhotoIsListedWithWhatItHoldsOrRepairedFromItsLastEntry) {
    struct Case {
        const char* what;
        int backedUp;              // the backup file's version of a.jpg, kNone for no record
        std::vector<int> journal;  // versions in the order saved, kRemoved for a removal
        int photo;                 // what a.jpg holds when the folder is loaded
        int record;                // the version the loaded store holds, kNone for no record
        bool stands;               // the record vouches for the photo: the scan need not read it
        int listed;                // the version the scan lists, kNone for none; for a stripped photo, repaired with
    } cases[] = {
        {"the photo holds the entry", 0, {1}, 1, 1, true, 1},
        {"the photo holds the earlier of two entries", 0, {1, 2}, 1, 1, true, 1},
        {"the photo holds the later of two entries", 0, {1, 2}, 2, 2, true, 2},
        {"the photo was never replaced", 0, {1}, 0, 0, false, 0},
        {"the photo was never replaced, nor backed up", kNone, {1}, 0, kNone, false, 0},
        {"another program rewrote the photo since", 0, {1}, 2, 0, false, 2},
        {"stripped after its entry", 0, {1}, kStripped, 1, false, 1},
        {"stripped after two entries", 0, {1, 2}, kStripped, 2, false, 2},
        {"stripped after an entry that never reached it", kNone, {1}, kStripped, 1, false, 1},
        {"removed with its photo", 0, {kRemoved}, kGone, kNone, false, kNone},
        {"saved, then removed with its photo", 0, {1, kRemoved}, kGone, kNone, false, kNone},
        {"removed, then saved under the name again", 0, {kRemoved, 1}, 1, 1, true, 1},
        {"removed, yet a photo has the name", 0, {kRemoved}, 0, kNone, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.File("a.jpg");
        PutPhoto(path, c.backedUp == kNone ? 0 : c.backedUp);
        if (c.backedUp != kNone) BackUp(path, c.backedUp);
        Journal(BackupPathOf(dir), "a.jpg", c.journal);
        if (c.photo != c.backedUp) PutPhoto(path, c.photo);
        // The next start comes later than any change: no file time may pass for the present.
        platform::FileStatus changed;
        if (platform::GetFileStatus(path, changed))
            while (platform::FileClockNowNs() <= changed.changedNs) std::this_thread::yield();
        {
            BackupStore loaded;
            metadata::ExifData record;
            EXPECT_EQ(loaded.GetExif(path, record) ? VersionOf(record) : kNone, c.record);
            platform::FileStatus status;
            std::time_t stored = 0;
            if (platform::GetFileStatus(path, status)) {
                EXPECT_EQ(loaded.IsUnchanged(path, status, stored), c.stands);
            }
        }
        scan_fixtures::Scanner scanner;
        scan_fixtures::Recorder recorder;
        scanner.Scan(dir.Path(), recorder);
        bool listed = recorder.accepted.count("a.jpg") > 0;
        EXPECT_EQ(listed ? VersionOf(recorder.accepted["a.jpg"]) : kNone, c.listed);
        const auto& queued = scanner.repairQueue.Photos();
        ASSERT_EQ(queued.size(), c.photo == kStripped ? 1u : 0u);
        if (c.photo == kStripped) {
            EXPECT_EQ(VersionOf(queued[0].exif), c.listed) << "repaired with";
        }
    }
}

namespace {

// Runs `body` without the right to read every file that root has: in a child
// process as nobody, when the tests run as root. Its result is body's.
bool WithoutReadingAll(const std::function<bool()>& body) {
    if (geteuid() != 0) return body();
    pid_t pid = fork();
    if (pid == 0) {
        bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
        _exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A backup file that cannot be read may hold the only copy of captions
// another program stripped: it is never written over, and the journal keeps
// every change until the file can be read again.
TEST(BackupStoreJournal, ChangesInAFolderWhoseBackupCannotBeReadStayInTheJournal) {
    struct Case {
        const char* what;
        std::function<void(const std::string& backup)> make, mend;
    } cases[] = {
        {"mode 000",
         [](const std::string& backup) {
             WriteFile(backup, std::string(kBackupHeader) + Entry("old.jpg", "Old"));
             chmod(backup.c_str(), 0);
         },
         [](const std::string& backup) { chmod(backup.c_str(), 0644); }},
        {"a folder in its place", [](const std::string& backup) { std::filesystem::create_directory(backup); },
         [](const std::string& backup) { std::filesystem::remove(backup); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);  // for nobody too
        const std::string backup = BackupPathOf(dir);
        c.make(backup);
        struct stat before{};
        ASSERT_EQ(stat(backup.c_str(), &before), 0);
        const std::string folder = dir.Path();
        bool ran = WithoutReadingAll([&folder] {
            BackupStore store;
            store.SetExif(folder + "new.jpg", MakeBlock("New"));
            store.SaveIfDirty();
            store.SetExif(folder + "later.jpg", MakeBlock("Later"));
            return store.IsUnreadable() && store.Merge();
        });
        EXPECT_TRUE(ran) << "the store saw the file as unreadable and kept the changes";
        struct stat after{};
        ASSERT_EQ(stat(backup.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "left as it is";
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (S_ISREG(after.st_mode)) {
            chmod(backup.c_str(), 0600);
            EXPECT_EQ(ReadFile(backup), std::string(kBackupHeader) + Entry("old.jpg", "Old"));
            chmod(backup.c_str(), 0);
        }

        c.mend(backup);
        BackupStore mended;
        metadata::ExifData exif;
        EXPECT_TRUE(mended.GetExif(dir.File("new.jpg"), exif) && MakeOf(exif) == "New");
        EXPECT_TRUE(mended.GetExif(dir.File("later.jpg"), exif) && MakeOf(exif) == "Later");
        if (S_ISREG(before.st_mode)) {
            EXPECT_TRUE(mended.GetExif(dir.File("old.jpg"), exif) && MakeOf(exif) == "Old");
        }
        ASSERT_TRUE(mended.Merge());
        EXPECT_FALSE(std::filesystem::exists(JournalPathOf(backup))) << "merged into the file";
        BackupStore reread;
        EXPECT_TRUE(reread.GetExif(dir.File("new.jpg"), exif) && MakeOf(exif) == "New");
    }
}
