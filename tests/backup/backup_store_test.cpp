// The backup store against real files in a temporary folder: what it keeps,
// what it writes, which files it takes, and what survives a failed save.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

#include "backup/backup_file_name.h"
#include "backup/backup_store.h"
#include "backup/backup_text.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/support/blocking_pipe.h"
#include "tests/support/temp_dir.h"

using namespace backup;
using namespace backup_fixtures;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Returns kBackupHeader as a string, so expected file texts can be built by joining it with the
// results of Entry.
std::string Header() { return std::string(kBackupHeader); }

// Produces the exact text AppendEntry writes for a record named name, with the block
// MakeBlock(model) builds and a time of 0. Saved files can then be compared byte for byte with
// what the writer itself gives.
std::string Entry(const std::string& name, const std::string& model) {
    BackupRecord record{name, MakeBlock(model).BuildBlock(), 0};
    std::string out;
    AppendEntry(out, record);
    return out;
}

// Files of `folder` this process still holds open although their names are gone.
int OpenDeletedFiles(const std::string& folder) {
    int count = 0;
    // Each entry under /proc/self/fd is a link to what that descriptor refers to. Linux adds "
    // (deleted)" to the target of a file whose name has been removed, so only unlinked files under
    // folder are counted.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload lets a descriptor that closes during the walk set error instead
        // of throwing, and the !error test leaves it uncounted.
        std::string target = std::filesystem::read_symlink(fd.path(), error).string();
        count += !error && target.starts_with(folder) && target.ends_with(" (deleted)");
    }
    return count;
}

std::string MakeIn(BackupStore& store, const std::string& path) {
    metadata::ExifData exif;
    return store.GetExif(path, exif) ? MakeOf(exif) : std::string("<none>");
}

}  // namespace

// Sorting by raw bytes puts upper-case names first, since 'B' (0x42) and 'I' (0x49) sort below 'a'
// (0x61) and 'i' (0x69). The order is therefore B.JPG, IMG.JPG, a.jpg, img.jpg.
TEST(BackupStore, SavedFileIsSortedByBytesAndNamesKeepTheirCase) {
    TempDir dir;
    {
        BackupStore store;
        // SetExif with a full path also sets the store's folder to dir, which is where
        // BackupPathOf(dir) expects the saved file.
        for (const char* name : {"a.jpg", "B.JPG", "img.jpg", "IMG.JPG"}) store.SetExif(dir.File(name), MakeBlock(name));
        EXPECT_EQ(store.RecordCount(), 4u) << "names differing in case are different files here";
        ASSERT_TRUE(store.SaveIfDirty());
        EXPECT_FALSE(store.IsDirty());
    }
    // The store has been destroyed by now, so the text read is what SaveIfDirty wrote.
    std::string text = ReadFile(BackupPathOf(dir));
    EXPECT_EQ(text, Header() + Entry("B.JPG", "B.JPG") + Entry("IMG.JPG", "IMG.JPG") + Entry("a.jpg", "a.jpg") +
                        Entry("img.jpg", "img.jpg"));
    // A fresh store loads dir's file on its first lookup there, and each name that differs only in
    // case finds its own record.
    BackupStore reread;
    EXPECT_EQ(MakeIn(reread, dir.File("IMG.JPG")), "IMG.JPG");
    EXPECT_EQ(MakeIn(reread, dir.File("img.jpg")), "img.jpg");
}

TEST(BackupStore, StoresMarkDirtyOnlyWhenSomethingChanged) {
    TempDir dir;
    BackupStore store;
    store.SetExif(dir.File("a.jpg"), MakeBlock("A"));
    store.SetModTime(dir.File("a.jpg"), 1234567890);
    // After Save the store is clean, so the calls below show whether storing equal values marks it
    // dirty again.
    ASSERT_TRUE(store.Save());
    store.SetExif(dir.File("a.jpg"), MakeBlock("A"));
    store.SetModTime("a.jpg", 1234567890);  // a bare name: the current folder
    // Storing an equal block and an equal time both leave the dirty flag unset.
    EXPECT_FALSE(store.IsDirty());
    store.SetModTime("a.jpg", 1234567891);
    EXPECT_TRUE(store.IsDirty());
    // time starts at 0 so the later failing lookup can be seen to leave its out parameter
    // untouched.
    std::time_t time = 0;
    EXPECT_TRUE(store.GetModTime("a.jpg", time));
    EXPECT_EQ(time, 1234567891);
    EXPECT_EQ(MakeIn(store, "a.jpg"), "A") << "a new time keeps the block";
    // GetModTime returns false for a name without a record and does not write to time.
    EXPECT_FALSE(store.GetModTime("other.jpg", time));
    EXPECT_EQ(time, 0);
}

TEST(BackupStore, LeavingAFolderSavesItAndTheNextFolderStartsEmpty) {
    TempDir one, two;
    BackupStore store;
    store.SetExif(one.File("a.jpg"), MakeBlock("A"));
    EXPECT_EQ(MakeIn(store, two.File("a.jpg")), "<none>");
    EXPECT_EQ(store.Folder(), two.Path());
    // Only checks that a.jpg's entry reached one's backup file; the rest of the layout is tested
    // elsewhere.
    EXPECT_NE(ReadFile(BackupPathOf(one)).find("<filename>a.jpg</filename>"), std::string::npos);
    // Coming back to one reloads the file saved on leaving, so the record is found again.
    EXPECT_EQ(MakeIn(store, one.File("a.jpg")), "A");
}

TEST(BackupStore, PurgeDropsRecordsNotMetSinceLoading) {
    TempDir dir;
    // Three records are loaded from disk: one will be read, one given a new time, and one left
    // untouched.
    WriteFile(BackupPathOf(dir), Header() + Entry("kept.jpg", "K") + Entry("timed.jpg", "T") +
                                     Entry("gone.jpg", "G"));
    BackupStore store;
    store.SetFolder(dir.Path());
    metadata::ExifData exif;
    // The lookup counts as meeting the record even though its result is ignored.
    store.GetExif(dir.File("kept.jpg"), exif);
    store.SetModTime(dir.File("timed.jpg"), 42);
    // A record added after loading is not stale and survives the purge.
    store.SetExif(dir.File("new.jpg"), MakeBlock("N"));
    // Here PurgeStale drops only gone.jpg, since kept.jpg was read and timed.jpg had its time set
    // after loading.
    store.PurgeStale();
    ASSERT_TRUE(store.SaveIfDirty());
    BackupStore reread;
    EXPECT_EQ(MakeIn(reread, dir.File("kept.jpg")), "K");
    EXPECT_EQ(MakeIn(reread, dir.File("timed.jpg")), "T");
    EXPECT_EQ(MakeIn(reread, dir.File("new.jpg")), "N");
    EXPECT_EQ(MakeIn(reread, dir.File("gone.jpg")), "<none>");
}

TEST(BackupStore, RenameMovesTheBlockButNotTheTime) {
    TempDir dir;
    BackupStore store;
    store.SetExif(dir.File("old.jpg"), MakeBlock("O"));
    store.SetModTime(dir.File("old.jpg"), 1000);
    // The new name differs in both letters and case; true means a record existed under the old
    // name.
    EXPECT_TRUE(store.Rename(dir.File("old.jpg"), dir.File("New.jpg")));
    EXPECT_EQ(MakeIn(store, "New.jpg"), "O");
    std::time_t time = 1;
    EXPECT_FALSE(store.GetModTime("New.jpg", time)) << "so that the next scan reads the renamed file";
    EXPECT_EQ(MakeIn(store, "old.jpg"), "<none>");
    // Renaming an unknown name returns false. Remove returns true once, then false when no record
    // is left.
    EXPECT_FALSE(store.Rename(dir.File("missing.jpg"), dir.File("x.jpg")));
    EXPECT_TRUE(store.Remove("New.jpg"));
    EXPECT_FALSE(store.Remove("New.jpg"));
}

TEST(BackupStore, FilesModifiedBeforeTheCutOffAreNotLoaded) {
    TempDir dir;
    // Load takes an explicit path, so the file need not carry the folder's own backup name.
    std::string path = dir.File("backup.tdb");
    WriteFile(path, Header() + Entry("a.jpg", "A"));
    // One second before the cut-off: Load refuses the file and the store stays empty.
    SetModified(path, LocalTime(2002, 11, 5, 20, 4, 59));
    BackupStore store;
    EXPECT_FALSE(store.Load(path));
    EXPECT_EQ(store.RecordCount(), 0u);
    // At exactly 20:05:00 the file is accepted, so a file modified in that second loads.
    SetModified(path, LocalTime(2002, 11, 5, 20, 5, 0));
    EXPECT_TRUE(store.Load(path));
    EXPECT_EQ(store.RecordCount(), 1u);
}

// A backup holds three characters a byte of every block: one day's photos
// from a modern camera pass 10 MiB. Such a file must load, or the next save
// would write over the blocks of photos stripped meanwhile.
TEST(BackupStore, FilesOverTenMebibytesLoad) {
    TempDir dir;
    metadata::ExifData big = MakeBlock("Big");
    // The added 12000-byte value makes each block over 12000 bytes. At three characters a byte
    // that is about 36000 characters an entry, and 320 entries come to about 11.5 million, past 10
    // MiB (10485760).
    big.Append({metadata::kIfd0, 0x927C, metadata::kUndefined, 12000, std::string(12000, '\x5A')});
    {
        BackupStore store;
        for (int i = 0; i < 320; ++i) store.SetExif(dir.File("IMG_" + std::to_string(i) + ".jpg"), big);
        ASSERT_TRUE(store.SaveIfDirty());
    }
    // 10u << 20 is 10 MiB.
    ASSERT_GT(std::filesystem::file_size(BackupPathOf(dir)), 10u << 20);
    BackupStore reread;
    // SetFolder loads the file at once, so RecordCount already counts every record read back.
    reread.SetFolder(dir.Path());
    EXPECT_EQ(reread.RecordCount(), 320u);
    metadata::ExifData exif;
    ASSERT_TRUE(reread.GetExif("IMG_319.jpg", exif));
    // The last entry written comes back equal to the original block, large value included.
    EXPECT_TRUE(exif.Equals(big));
}

TEST(BackupStore, FilesBeyondTheLimitAreRefusedUnread) {
    TempDir dir;
    std::string path = dir.File("huge.tdb");
    WriteFile(path, Header() + Entry("a.jpg", "A"));
    std::filesystem::resize_file(path, kMaxBackupFileSize + 1);  // sparse: costs no disk
    BackupStore store;
    // Load returns false for a file one byte past kMaxBackupFileSize, even though its first part
    // holds a valid entry.
    EXPECT_FALSE(store.Load(path));
}

// A failed save (here a write refused for the file size limit, as a full disk
// refuses one) must leave the previous file whole: it may be the one copy of
// a stripped photo's captions.
TEST(BackupStore, FailedSaveLeavesThePreviousFileWhole) {
    TempDir dir;
    BackupStore store;
    store.SetExif(dir.File("a.jpg"), MakeBlock("A"));
    ASSERT_TRUE(store.Save());
    // before is the whole file as first saved, compared again after the failed save.
    std::string before = ReadFile(BackupPathOf(dir));
    // A 200000-character model makes the new text far larger than the 4096 bytes of headroom
    // allowed below.
    store.SetExif(dir.File("b.jpg"), MakeBlock(std::string(200000, 'b')));

    // RLIMIT_FSIZE caps the size of any file this process writes. A write past it fails and raises
    // SIGXFSZ, whose default action ends the process, so the signal is ignored and the write
    // merely fails.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The limit is the old file's size plus 4096 bytes: enough for writing to begin, too little
    // for the whole new text.
    small.rlim_cur = before.size() + 4096;
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool saved = store.Save();
    // The limit and handler are restored before any check, so later writes by this process are not
    // cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(store.IsDirty()) << "the next SaveIfDirty tries again";
    // The failed save must leave the old file byte-identical.
    EXPECT_EQ(ReadFile(BackupPathOf(dir)), before);
    int files = 0;
    // Counts the regular files in dir. Only the backup file may remain, so a partly written file
    // from the failed attempt must have been removed.
    for (auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
    // With the limit lifted, the still-dirty store saves, and the large block reads back whole.
    EXPECT_TRUE(store.SaveIfDirty());
    EXPECT_EQ(MakeIn(store, "b.jpg"), std::string(200000, 'b'));
}

TEST(BackupStore, ReadOnlyBackupFileIsStillSaved) {
    TempDir dir;
    BackupStore store;
    store.SetExif(dir.File("a.jpg"), MakeBlock("A"));
    ASSERT_TRUE(store.Save());
    // Only read permission is left on the file, while the folder stays writable. The save below
    // must still replace the file's contents.
    std::filesystem::permissions(BackupPathOf(dir), std::filesystem::perms::owner_read);
    store.SetExif(dir.File("b.jpg"), MakeBlock("B"));
    ASSERT_TRUE(store.Save());
    EXPECT_NE(ReadFile(BackupPathOf(dir)).find("<filename>b.jpg</filename>"), std::string::npos);
}

TEST(BackupStore, VisibleCaptionsFilesAreMergedSavedAndDeleted) {
    TempDir dir;
    // The folder's own hidden backup holds a.jpg and b.jpg.
    WriteFile(BackupPathOf(dir), Header() + Entry("a.jpg", "own") + Entry("b.jpg", "own"));
    // This file is made read-only, which must not keep it from being merged and deleted.
    WriteFile(dir.File("Captions-old.dat"), Header() + Entry("b.jpg", "old") + Entry("c.jpg", "old"));
    std::filesystem::permissions(dir.File("Captions-old.dat"), std::filesystem::perms::owner_read);
    // An upper-case .TDB extension is accepted as well.
    WriteFile(dir.File("Captions-copy.TDB"), Header() + Entry("d.jpg", "copy"));
    // These three files must be left alone: a hidden name with a leading dot, a .txt extension,
    // and a file without a valid header.
    WriteFile(dir.File(".Captions-hidden.dat"), Header() + Entry("e.jpg", "hidden"));
    WriteFile(dir.File("Captions-notes.txt"), Header() + Entry("f.jpg", "text"));
    WriteFile(dir.File("Captions-bad.dat"), "not a backup");

    BackupStore store;
    // SetFolder merges the visible files into the store, saves the result, and deletes the files
    // it merged.
    store.SetFolder(dir.Path());
    EXPECT_FALSE(store.IsDirty()) << "the merge is saved at once";
    EXPECT_FALSE(std::filesystem::exists(dir.File("Captions-old.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Captions-copy.TDB")));
    for (const char* kept : {".Captions-hidden.dat", "Captions-notes.txt", "Captions-bad.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(kept))) << kept;

    BackupStore reread;
    reread.SetFolder(dir.Path());
    EXPECT_EQ(MakeIn(reread, "a.jpg"), "own");
    EXPECT_EQ(MakeIn(reread, "b.jpg"), "old") << "a merged record replaces one of the same name";
    EXPECT_EQ(MakeIn(reread, "c.jpg"), "old");
    EXPECT_EQ(MakeIn(reread, "d.jpg"), "copy");
    // Records from the hidden file and the text file were never merged, so they are absent.
    EXPECT_EQ(MakeIn(reread, "e.jpg"), "<none>");
    EXPECT_EQ(MakeIn(reread, "f.jpg"), "<none>");
}

TEST(BackupStore, PipesNamedLikeBackupFilesAreSkippedWithoutWaiting) {
    TempDir dir;
    // BlockingPipe puts a FIFO where a backup file would be. Opening a FIFO for reading waits
    // until some process opens it for writing, so the store must pass over anything that is not a
    // regular file before it tries to read it.
    testing_support::BlockingPipe own(BackupPathOf(dir));
    testing_support::BlockingPipe other(dir.File("Captions-old.dat"));
    ASSERT_TRUE(own.Created() && other.Created());
    // A regular visible file beside the two pipes.
    WriteFile(dir.File("Captions-copy.dat"), Header() + Entry("a.jpg", "copy"));
    BackupStore store;
    store.SetFolder(dir.Path());
    EXPECT_EQ(own.Releases() + other.Releases(), 0) << "a read waited for a writer";
    EXPECT_EQ(MakeIn(store, "a.jpg"), "copy") << "the real file beside them is still merged";
}

TEST(BackupStore, ReadAheadGivesTheFileAsItIsWhenTheFolderIsOpened) {
    TempDir dir, other;
    WriteFile(BackupPathOf(dir), Header() + Entry("a.jpg", "Old"));
    WriteFile(BackupPathOf(other), Header() + Entry("b.jpg", "Other"));

    BackupStore unchanged;
    // Preload starts a read-ahead of dir's file, and SetFolder uses it because the file is
    // unchanged.
    unchanged.Preload(dir.Path());
    unchanged.SetFolder(dir.Path());
    EXPECT_EQ(MakeIn(unchanged, dir.File("a.jpg")), "Old");

    // Another program replaced the file between the read-ahead and the opening
    // (the pause lets the read-ahead finish first, as it mostly would).
    BackupStore replaced;
    replaced.Preload(dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Writing under a ".new" name and renaming it over the original replaces the file with a new
    // one in a single step.
    WriteFile(BackupPathOf(dir) + ".new", Header() + Entry("a.jpg", "New") + Entry("c.jpg", "Added"));
    std::filesystem::rename(BackupPathOf(dir) + ".new", BackupPathOf(dir));
    replaced.SetFolder(dir.Path());
    EXPECT_EQ(MakeIn(replaced, dir.File("a.jpg")), "New");
    // Two records show the whole new file was loaded, not the old read-ahead.
    EXPECT_EQ(replaced.RecordCount(), 2u);

    // A read-ahead of one folder is never taken for another.
    BackupStore elsewhere;
    elsewhere.Preload(dir.Path());
    elsewhere.SetFolder(other.Path());
    // One record, b.jpg, shows nothing from dir's read-ahead was mixed into other's records.
    EXPECT_EQ(elsewhere.RecordCount(), 1u);
    EXPECT_EQ(MakeIn(elsewhere, other.File("b.jpg")), "Other");
}

TEST(BackupStore, PhotoFieldsAlwaysComeFromTheBlockAsItStands) {
    TempDir dir;
    // Builds a block with a camera make plus the given caption and fixed keywords.
    auto captioned = [](const std::string& caption) {
        metadata::ExifData exif = MakeBlock("Camera");
        exif.SetCaption(caption);
        exif.SetKeywords("sea;dunes");
        return exif;
    };
    // Returns the caption among the photo fields GetFields gives for path.
    auto captionIn = [](BackupStore& store, const std::string& path) {
        metadata::ExifData fields;
        store.GetFields(path, fields);
        return fields.GetCaption();
    };
    {
        BackupStore store;
        store.SetExif(dir.File("a.jpg"), captioned("Old"));
        ASSERT_TRUE(store.SaveIfDirty());
    }
    // A new store reads the block from the saved file, not from memory.
    BackupStore store;
    store.SetFolder(dir.Path());
    metadata::ExifData fields, whole, expected;
    ASSERT_TRUE(store.GetFields(dir.File("a.jpg"), fields));
    ASSERT_TRUE(store.GetExif(dir.File("a.jpg"), whole));
    // The reference parses the whole block again and keeps only the entries IsPhotoFieldEntry
    // accepts; GetFields must give the same.
    expected.ParseSome(whole.BuildBlock(), metadata::IsPhotoFieldEntry);
    EXPECT_TRUE(fields.Equals(expected)) << "the fields of a loaded block are those a walk of it gives";
    EXPECT_EQ(fields.GetKeywords(), "sea;dunes");
    EXPECT_EQ(MakeOf(fields), "<none>") << "only the photo's own fields";

    // Replacing the block must replace its fields as well, so the old caption is not kept.
    store.SetExif(dir.File("a.jpg"), captioned("New"));
    EXPECT_EQ(captionIn(store, dir.File("a.jpg")), "New");
    // The fields follow the block through a rename.
    store.Rename(dir.File("a.jpg"), dir.File("b.jpg"));
    EXPECT_EQ(captionIn(store, dir.File("b.jpg")), "New");
}

// A loaded file's blocks are read from it again when they are wanted: they
// must outlive the file being replaced by a save, and a file written to in
// place since it was loaded must never be saved over with blocks lost.
TEST(BackupStore, BlocksLeftInTheLoadedFileOutliveItsReplacement) {
    TempDir dir;
    WriteFile(BackupPathOf(dir), Header() + Entry("a.jpg", "A") + Entry("b.jpg", "B") + Entry("c.jpg", "C"));
    BackupStore store;
    store.SetFolder(dir.Path());
    store.SetExif(dir.File("d.jpg"), MakeBlock("D"));
    // After this save, the blocks of a, b and c come from a file the save has replaced.
    ASSERT_TRUE(store.Save());
    // a.jpg's block is still read correctly after its source file was replaced.
    EXPECT_EQ(MakeIn(store, "a.jpg"), "A");
    // The save itself lets the replaced file go a moment later.
    for (int tries = 0; tries < 100 && OpenDeletedFiles(dir.Path()) != 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(OpenDeletedFiles(dir.Path()), 0) << "the replaced file is let go, and its disk space with it";
    // b.jpg's block moves to a name that sorts after d.jpg, which the expected text below puts
    // last.
    EXPECT_TRUE(store.Rename(dir.File("b.jpg"), dir.File("renamed.jpg")));
    ASSERT_TRUE(store.Save());
    // The saved file must match byte for byte: a, c, d, then renamed.jpg holding B's block.
    EXPECT_EQ(ReadFile(BackupPathOf(dir)),
              Header() + Entry("a.jpg", "A") + Entry("c.jpg", "C") + Entry("d.jpg", "D") + Entry("renamed.jpg", "B"));
    // With the file's name deleted, c.jpg's block is read through the copy the store still holds
    // open.
    std::filesystem::remove(BackupPathOf(dir));
    EXPECT_EQ(MakeIn(store, "c.jpg"), "C") << "the deleted file stays readable while it is open";
}

// A block is copied as it stands only from a file this program wrote; one
// written otherwise (lower-case, other line lengths) is written anew.
TEST(BackupStore, SavedBlocksAreAlwaysWrittenTheProgramsOwnWay) {
    TempDir dir;
    std::string entry = Entry("a.jpg", "A");
    // 11 is the length of "<exifBlock>", so start is the first character after the opening tag.
    std::size_t start = entry.find("<exifBlock>") + 11, end = entry.find("</exifBlock>");
    std::string other;
    int digits = 0;
    // Rewrites the hex with spaces and line ends removed, digits lower-cased, and a line end after
    // every 32 digits (16 bytes) instead of 24 bytes a line.
    for (char c : entry.substr(start, end - start)) {
        if (c == ' ' || c == '\n') continue;
        other += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (++digits % 32 == 0) other += "\n";
    }
    // The file holds a's entry in this foreign layout, then b's entry in the program's own.
    WriteFile(BackupPathOf(dir), Header() + entry.substr(0, start) + other + entry.substr(end) + Entry("b.jpg", "B"));
    BackupStore store;
    store.SetFolder(dir.Path());
    ASSERT_EQ(MakeIn(store, "a.jpg"), "A");
    // Both saves must write a's entry exactly as Entry formats it, whether the loaded file still
    // held the foreign layout or not.
    for (const char* change : {"C", "D"}) {
        store.SetExif(dir.File("c.jpg"), MakeBlock(change));
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(ReadFile(BackupPathOf(dir)), Header() + entry + Entry("b.jpg", "B") + Entry("c.jpg", change));
    }
}

TEST(BackupStore, FileWrittenToInPlaceSinceLoadingIsNotSavedOver) {
    TempDir dir;
    WriteFile(BackupPathOf(dir), Header() + Entry("a.jpg", "A") + Entry("b.jpg", "B"));
    BackupStore store;
    store.SetFolder(dir.Path());
    EXPECT_EQ(MakeIn(store, "a.jpg"), "A");  // read now, and kept
    // Another program rewrites the file where it stands, block for block.
    std::string rewritten = Header() + Entry("a.jpg", "X") + Entry("b.jpg", "Y");
    {
        // "r+" writes over the existing bytes without truncating, so the file the store loaded is
        // changed where it stands rather than replaced.
        std::FILE* file = std::fopen(BackupPathOf(dir).c_str(), "r+");
        ASSERT_NE(file, nullptr);
        std::fwrite(rewritten.data(), 1, rewritten.size(), file);
        std::fclose(file);
    }
    // Moving the modification time five seconds ahead makes the change visible even if the rewrite
    // falls within the clock's resolution of the load.
    std::filesystem::last_write_time(BackupPathOf(dir), std::filesystem::file_time_type::clock::now() +
                                                            std::chrono::seconds(5));
    EXPECT_EQ(MakeIn(store, "a.jpg"), "A") << "a block read before is still what was loaded";
    EXPECT_EQ(MakeIn(store, "b.jpg"), "<none>") << "never what the other program wrote in its place";
    store.SetExif(dir.File("c.jpg"), MakeBlock("C"));
    // Save refuses to write over a file changed in place, keeps the store dirty, and records one
    // failure.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsDirty());
    // TakeWriteFailures hands over the failures gathered so far, which is exactly one here.
    EXPECT_EQ(store.TakeWriteFailures().size(), 1u);
    // The other program's text is left as it wrote it.
    EXPECT_EQ(ReadFile(BackupPathOf(dir)), rewritten);
}
