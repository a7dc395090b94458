/*
 * Tests the file operations: moving without replacing, deleting only writable files, putting times
 * and mode back, listing folders, and lowering a thread's priority. Most of the tests cover
 * AtomicFile and WriteFileAtomically, which write to a temporary file beside the real target and
 * rename it over the target on commit. Without a commit the target is left unchanged and no
 * temporary file remains. For the sync test, CallsOfTwoWrites installs RecordCall as the
 * system-call hook, and RecordCall appends each call kind to the shared g_calls list.
 * CallsOfTwoWrites removes the hook again before it returns.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/directory.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/input_file.h"
#include "platform/system_calls.h"
#include "platform/thread_priority.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Mode 0444 removes write permission for everyone, which the platform calls treat as read-only.
void MakeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

// Holds the kinds of call the hook has seen, in order; CallsOfTwoWrites clears it before each run.
std::vector<platform::SystemCall> g_calls;

// Records only the kind of call and ignores the path argument.
int RecordCall(platform::SystemCall call, const char*) {
    g_calls.push_back(call);
    return 0;
}

// The calls of two files written whole, the second after the first.
std::vector<platform::SystemCall> CallsOfTwoWrites(const std::string& a, const std::string& b, bool batched) {
    g_calls.clear();
    platform::SetSystemCallHook(RecordCall);
    {
        // When batched, the batch lives until the inner block closes, so its single closing sync
        // is recorded before the hook is removed.
        std::optional<platform::FolderSyncBatch> batch;
        if (batched) batch.emplace();
        platform::ReplaceOptions options{.folderSync = batch ? &*batch : nullptr};
        EXPECT_TRUE(platform::WriteFileAtomically(a, "new a", options));
        EXPECT_TRUE(platform::WriteFileAtomically(b, "new b", options));
    }
    // Removes the hook so that later tests record nothing.
    platform::SetSystemCallHook(nullptr);
    return g_calls;
}

}  // namespace

TEST(MoveFile, NeverReplacesAnExistingFile) {
    TempDir dir;
    WriteFile(dir.File("a.jpg"), "first");
    WriteFile(dir.File("b.jpg"), "second");
    // The target already exists, so the move is refused and both files keep their content.
    EXPECT_FALSE(platform::MoveFile(dir.File("a.jpg"), dir.File("b.jpg")));
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), "first");
    EXPECT_EQ(ReadFile(dir.File("b.jpg")), "second");

    EXPECT_TRUE(platform::MoveFile(dir.File("a.jpg"), dir.File("c.jpg")));
    EXPECT_FALSE(platform::FileExists(dir.File("a.jpg")));
    EXPECT_EQ(ReadFile(dir.File("c.jpg")), "first");
}

TEST(DeleteFile, RefusesReadOnlyFile) {
    TempDir dir;
    WriteFile(dir.File("locked.jpg"), "x");
    MakeReadOnly(dir.File("locked.jpg"));
    // Deletion is refused while the file's own mode is 0444, and the file is still there
    // afterwards.
    EXPECT_FALSE(platform::DeleteFile(dir.File("locked.jpg")));
    EXPECT_TRUE(platform::FileExists(dir.File("locked.jpg")));

    ASSERT_TRUE(platform::ClearReadOnly(dir.File("locked.jpg")));
    EXPECT_TRUE(platform::DeleteFile(dir.File("locked.jpg")));
    EXPECT_FALSE(platform::FileExists(dir.File("locked.jpg")));
}

TEST(FileStatus, TimesAndModeArePutBackExactly) {
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    WriteFile(path, "old");
    platform::FileStatus before;
    ASSERT_TRUE(platform::GetFileStatus(path, before));
    // Seconds and nanoseconds are set separately, so the test also checks that the sub-second part
    // survives.
    before.modified = 1'000'000'000;  // 2001-09-09
    before.modifiedNs = 123'456'789;
    ASSERT_TRUE(platform::SetFileTimes(path, before));
    ASSERT_TRUE(platform::SetFileMode(path, 0640));
    // Rewriting the file moves its modification time but leaves the 0640 mode alone.
    WriteFile(path, "new content");  // a rewrite changes the time...
    ASSERT_TRUE(platform::SetFileTimes(path, before));  // ...and we put it back

    platform::FileStatus after;
    ASSERT_TRUE(platform::GetFileStatus(path, after));
    EXPECT_EQ(after.modified, 1'000'000'000);
    EXPECT_EQ(after.modifiedNs, 123'456'789);
    EXPECT_EQ(after.mode & 07777, 0640u);
    // 11 is the length of "new content".
    EXPECT_EQ(after.size, 11);
    // Mode 0640 keeps the owner's write bit, so the file does not count as read-only.
    EXPECT_FALSE(after.readOnly);
    MakeReadOnly(path);
    EXPECT_TRUE(platform::IsReadOnly(path));
}

TEST(AtomicFile, ReplacedFileIsEitherOldOrNew) {
    TempDir dir;
    std::string path = dir.File("backup.tdb");
    WriteFile(path, "old content");
    // A mode that differs from the usual default, to show that the replacement copies it.
    chmod(path.c_str(), 0640);
    {
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write("new"));
        // Until the commit the target still holds the old content.
        EXPECT_EQ(ReadFile(path), "old content");
        ASSERT_TRUE(file.Commit());
        // The commit names the file that took the target's name.
        platform::FileIdentity now;
        ASSERT_TRUE(platform::GetFileIdentity(path, now));
        // Committed() records the identity of the temporary file that was renamed into place; a
        // fresh lookup of the target must match its inode, size and nanosecond time.
        EXPECT_EQ(now.inode, file.Committed().inode);
        EXPECT_EQ(now.size, file.Committed().size);
        EXPECT_EQ(now.modifiedNs, file.Committed().modifiedNs);
    }
    EXPECT_EQ(ReadFile(path), "new");
    struct stat st{};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replacement keeps the file's permissions";

    {  // abandoned without commit: the old file stays, no temporary file is left
        platform::AtomicFile file;
        ASSERT_TRUE(file.Open(path));
        file.Write("partial");
    }
    EXPECT_EQ(ReadFile(path), "new");
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(dir.Path(), entries));
    // Only backup.tdb is listed, so the abandoned temporary file was removed when the AtomicFile
    // went out of scope.
    EXPECT_EQ(entries.size(), 1u);
}

TEST(AtomicFile, NeverTruncatesAnExistingTemporaryName) {
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    WriteFile(path, "photo");
    // A file already holds the plain name.tmp, so Open must choose a different temporary name
    // instead of reusing and truncating it.
    WriteFile(path + ".tmp", "someone else's file");
    platform::AtomicFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_NE(file.TempPath(), path + ".tmp");
    ASSERT_TRUE(file.Write("new photo"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(path), "new photo");
    EXPECT_EQ(ReadFile(path + ".tmp"), "someone else's file");
}

// A name at the file system's limit leaves no room for ".tmp": the temporary
// name is cut short instead, and two such names in one folder do not meet.
TEST(AtomicFile, ReplacesFilesWithTheLongestNames) {
    TempDir dir;
    // 251 characters plus ".jpg" makes 255. The two names differ only in the case of the
    // extension, so shortened temporary names must still differ.
    const std::string a = dir.File(std::string(251, 'n') + ".jpg"), b = dir.File(std::string(251, 'n') + ".JPG");
    WriteFile(a, "old a");
    WriteFile(b, "old b");
    platform::AtomicFile first, second;
    ASSERT_TRUE(first.Open(a));
    ASSERT_TRUE(second.Open(b));
    EXPECT_NE(first.TempPath(), second.TempPath());
    ASSERT_TRUE(first.Write("new a") && second.Write("new b"));
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(ReadFile(a), "new a");
    EXPECT_EQ(ReadFile(b), "new b");
    // Exactly the two targets remain, so both commits consumed their temporary files.
    EXPECT_EQ(FolderNames(dir).size(), 2u);
}

TEST(AtomicFile, RefusesReadOnlyTargetAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    WriteFile(path, "photo");
    MakeReadOnly(path);
    platform::AtomicFile file;
    // Open succeeds on a read-only target; the refusal comes only at Commit.
    ASSERT_TRUE(file.Open(path));
    file.Write("new");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadFile(path), "photo");
    // The failed commit neither changes the target's read-only state nor leaves a temporary file,
    // since only one entry is listed.
    EXPECT_TRUE(platform::IsReadOnly(path));
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(dir.Path(), entries);
    EXPECT_EQ(entries.size(), 1u);
}

// The wanted times and mode go onto the replacement they are asked for with,
// and no other: another file written meanwhile (the backup file during a
// save) and a later rewrite get the time of their write.
TEST(AtomicFile, ReplacementTakesTheKeptTimesAndModeOfItsTargetOnly) {
    TempDir dir;
    const std::string photo = dir.File("photo.jpg"), other = dir.File("other.tdb");
    WriteFile(photo, "old");
    WriteFile(other, "old");
    platform::FileStatus wanted;
    ASSERT_TRUE(platform::GetFileStatus(photo, wanted));
    wanted.modified = 1'000'000'000;
    wanted.modifiedNs = 123'456'789;
    auto modifiedOf = [](const std::string& path) {
        platform::FileStatus status;
        EXPECT_TRUE(platform::GetFileStatus(path, status));
        return std::pair(status.modified, status.modifiedNs);
    };
    // The kept times and mode are passed only for photo. The other file is written without them
    // and so gets the time of its own write, later than the wanted one.
    ASSERT_TRUE(platform::WriteFileAtomically(photo, "new", {.times = wanted, .mode = 0440}));
    ASSERT_TRUE(platform::WriteFileAtomically(other, "new"));
    EXPECT_EQ(modifiedOf(photo), std::pair(wanted.modified, 123'456'789L));
    struct stat st{};
    ASSERT_EQ(stat(photo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    EXPECT_GT(modifiedOf(other).first, wanted.modified);

    // The 0440 mode would refuse the rewrite, so write permission is restored first; this rewrite,
    // without options, takes a fresh time.
    chmod(photo.c_str(), 0640);
    ASSERT_TRUE(platform::WriteFileAtomically(photo, "newer"));
    EXPECT_GT(modifiedOf(photo).first, wanted.modified);
}

// A photo reached through a link (a chain of two, relative, into another
// folder): the file at the end of the chain gets the content and the kept
// times and mode; the links stay links and no temporary file is left anywhere.
TEST(AtomicFile, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
    TempDir dir;
    platform::CreateDirectory(dir.File("originals"));
    platform::CreateDirectory(dir.File("album"));
    const std::string photo = dir.File("originals/photo.jpg"), link = dir.File("album/photo.jpg");
    WriteFile(photo, "old");
    chmod(photo.c_str(), 0640);
    // The chain is album/photo.jpg to step.jpg to ../originals/photo.jpg, and each relative target
    // resolves against the folder of its link.
    ASSERT_EQ(symlink("../originals/photo.jpg", dir.File("album/step.jpg").c_str()), 0);
    ASSERT_EQ(symlink("step.jpg", link.c_str()), 0);
    platform::FileStatus wanted;
    // The status is taken through the links, so it describes the photo at the end of the chain.
    ASSERT_TRUE(platform::GetFileStatus(link, wanted));
    wanted.modified = 1'000'000'000;
    wanted.modifiedNs = 123'456'789;
    ASSERT_TRUE(platform::WriteFileAtomically(link, "new", {.times = wanted, .mode = 0440}));
    EXPECT_EQ(ReadFile(photo), "new");
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink(link, error), "step.jpg");
    EXPECT_EQ(std::filesystem::read_symlink(dir.File("album/step.jpg"), error), "../originals/photo.jpg");
    platform::FileStatus now;
    ASSERT_TRUE(platform::GetFileStatus(photo, now));
    EXPECT_EQ(now.modified, wanted.modified);
    EXPECT_EQ(now.modifiedNs, 123'456'789);
    EXPECT_EQ(now.mode & 07777, 0440u);
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(dir.File("originals"), entries));
    // The temporary file is made beside the resolved photo in originals, and only the photo
    // remains there.
    EXPECT_EQ(entries.size(), 1u) << "no temporary file beside the photo";
    ASSERT_TRUE(platform::ListDirectory(dir.File("album"), entries));
    EXPECT_EQ(entries.size(), 2u) << "none beside the links";

    // The photo's own read-only state still refuses the rewrite.
    chmod(photo.c_str(), 0444);
    // Mode 0444 on the photo itself makes the write through the link fail, and the content stays
    // "new".
    EXPECT_FALSE(platform::WriteFileAtomically(link, "newer"));
    EXPECT_EQ(ReadFile(photo), "new");
}

// A link that leads nowhere is refused before anything is written: the link
// stays as it was, and no file appears in its place or where it points.
TEST(AtomicFile, LinkThatLeadsNowhereFailsCleanly) {
    // In every case photo.jpg is the first link: to a missing file, in a two-link loop, or to
    // itself.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // name, what it points to
    } cases[] = {
        {"dangling", {{"photo.jpg", "gone.jpg"}}},
        {"loop", {{"photo.jpg", "other.jpg"}, {"other.jpg", "photo.jpg"}}},
        {"self", {{"photo.jpg", "photo.jpg"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& [name, to] : c.links) ASSERT_EQ(symlink(to, dir.File(name).c_str()), 0) << c.name;
        platform::AtomicFile file;
        EXPECT_FALSE(file.Open(dir.File("photo.jpg"))) << c.name;
        // A failed Open leaves a message in LastError.
        EXPECT_FALSE(file.LastError().empty()) << c.name;
        EXPECT_FALSE(platform::WriteFileAtomically(dir.File("photo.jpg"), "new")) << c.name;
        std::error_code error;
        // The link still points where it did, and the folder holds only the links, so nothing was
        // created.
        EXPECT_EQ(std::filesystem::read_symlink(dir.File("photo.jpg"), error), c.links[0].second) << c.name;
        EXPECT_EQ(FolderNames(dir).size(), c.links.size()) << c.name << ": nothing was created";
    }
}

// The replaced file is held open only for a moment after the replacement.
TEST(AtomicFile, LetsGoOfTheReplacedFileSoonAfter) {
    TempDir dir;
    std::string target = dir.File("photo.jpg");
    WriteFile(target, "old");
    auto holdsReplaced = [&] {
        // Each entry in /proc/self/fd is a link to an open file; a file that was unlinked while
        // still open reads as its old path followed by " (deleted)", which is what the replaced
        // target becomes after the rename.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(entry.path(), ec).string() == target + " (deleted)") return true;
        }
        return false;
    };
    ASSERT_TRUE(platform::WriteFileAtomically(target, "new"));
    EXPECT_EQ(ReadFile(target), "new");
    // The release may happen shortly after the call returns, so this polls every 20 ms, up to 100
    // times or about two seconds.
    for (int i = 0; i < 100 && holdsReplaced(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(holdsReplaced());
}

// A crash after a rename must not undo it: its folder is synced, after each
// rename or, in a batch, once after the last.
TEST(AtomicFile, FolderIsSyncedAfterTheRenamesOnceForABatch) {
    using enum platform::SystemCall;
    TempDir dir;
    WriteFile(dir.File("a"), "old a");
    WriteFile(dir.File("b"), "old b");
    // Each write opens the temporary file, sets its mode, writes it, syncs it and renames it.
    // Alone, a folder sync follows each rename, giving 12 calls; in a batch a single sync follows
    // both writes, giving 11.
    std::vector<platform::SystemCall> one = {Open, Chmod, Write, Fsync, Rename};
    std::vector<platform::SystemCall> alone = one, batched = one;
    alone.push_back(Fsync);
    alone.insert(alone.end(), one.begin(), one.end());
    alone.push_back(Fsync);
    batched.insert(batched.end(), one.begin(), one.end());
    batched.push_back(Fsync);
    EXPECT_EQ(CallsOfTwoWrites(dir.File("a"), dir.File("b"), false), alone);
    EXPECT_EQ(CallsOfTwoWrites(dir.File("a"), dir.File("b"), true), batched);
    EXPECT_EQ(ReadFile(dir.File("a")), "new a");
    EXPECT_EQ(ReadFile(dir.File("b")), "new b");
}

// The rest of a source partly read, whether a file or bytes in memory.
TEST(AtomicFile, CopiesTheRestOfASource) {
    TempDir dir;
    std::string content;
    // Letters cycle with a step of 7 through all 26, so bytes copied from the wrong place would
    // show.
    for (int i = 0; i < 300000; ++i) content += char('a' + i * 7 % 26);
    WriteFile(dir.File("source"), content);
    for (bool inMemory : {false, true}) {
        platform::InputFile source;
        if (inMemory)
            source.OpenBytes(content);
        else
            ASSERT_TRUE(source.Open(dir.File("source")));
        std::string head(100, '\0');
        // The first 100 bytes are read first, so CopyRest must continue from the current offset
        // rather than from zero.
        ASSERT_EQ(source.Read(head.data(), head.size()), head.size());
        platform::AtomicFile target;
        ASSERT_TRUE(target.Open(dir.File("copy")));
        ASSERT_TRUE(target.Write("head:"));
        ASSERT_TRUE(target.CopyRest(source)) << inMemory;
        // The source is read to its end, offset 300000.
        EXPECT_EQ(source.Offset(), content.size());
        ASSERT_TRUE(target.Commit());
        // A boolean comparison is used so that a failure does not print two strings of 300000
        // bytes.
        EXPECT_TRUE(ReadFile(dir.File("copy")) == "head:" + content.substr(100)) << inMemory;
    }
}

TEST(ListDirectory, ReportsHiddenEntriesAndFolders) {
    TempDir dir;
    WriteFile(dir.File("a.jpg"), "");
    WriteFile(dir.File(".Captions-00000000.tdb"), "");
    platform::CreateDirectory(dir.File("sub"));
    std::vector<platform::DirEntry> entries;
    ASSERT_TRUE(platform::ListDirectory(dir.Path(), entries));
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& e : entries) {
        // An entry is hidden exactly when its name starts with a dot.
        EXPECT_EQ(e.hidden, e.name[0] == '.') << e.name;
        EXPECT_EQ(e.isDirectory, e.name == "sub") << e.name;
    }
    // Listing a folder that does not exist fails.
    EXPECT_FALSE(platform::ListDirectory(dir.File("missing"), entries));
}

TEST(ListDirectory, WithStatusGivesWhatEachPathGivesAndFollowsLinks) {
    TempDir dir;
    WriteFile(dir.File("a.jpg"), "12345");
    WriteFile(dir.File("a.raw"), "not wanted");
    platform::CreateDirectory(dir.File("sub"));
    // to-sub links to a folder, and dangling.jpg links to nothing.
    ASSERT_EQ(symlink("sub", dir.File("to-sub").c_str()), 0);
    ASSERT_EQ(symlink("gone", dir.File("dangling.jpg").c_str()), 0);
    std::vector<platform::DirEntry> entries;
    auto notRaw = [](std::string_view name) { return !name.ends_with(".raw"); };
    ASSERT_TRUE(platform::ListDirectoryWithStatus(dir.Path(), entries, notRaw));
    // The filter does not drop entries here, so all five are listed: a.jpg, a.raw, sub, to-sub and
    // dangling.jpg.
    ASSERT_EQ(entries.size(), 5u);
    for (const auto& e : entries) {
        platform::FileStatus expected;
        // An entry has status only when a lookup through its links succeeds and the filter accepts
        // its name, so a.raw and dangling.jpg come without status.
        bool has = platform::GetFileStatus(dir.File(e.name), expected) && notRaw(e.name);
        ASSERT_EQ(e.hasStatus, has) << e.name;
        // isDirectory follows the link, so to-sub counts as a folder.
        EXPECT_EQ(e.isDirectory, e.name == "sub" || e.name == "to-sub") << e.name;
        if (!has) continue;
        EXPECT_EQ(e.status.size, expected.size) << e.name;
        EXPECT_EQ(e.status.modified, expected.modified) << e.name;
        EXPECT_EQ(e.status.modifiedNs, expected.modifiedNs) << e.name;
        EXPECT_EQ(e.status.mode, expected.mode) << e.name;
    }
    EXPECT_FALSE(platform::ListDirectoryWithStatus(dir.File("missing"), entries, notRaw));

    auto raw = [](std::string_view name) { return name.ends_with(".raw"); };
    // ListDirectoryNamed keeps only the entries the filter accepts, leaving just a.raw.
    ASSERT_TRUE(platform::ListDirectoryNamed(dir.Path(), entries, raw));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.raw");
    EXPECT_FALSE(entries[0].isDirectory);
}

// Reading ahead gives way to the window: only the reading thread, and the
// threads it starts, are lowered, never the thread that runs the window.
TEST(ThreadPriority, LowersOnlyTheCallingThreadAndWhatItStarts) {
    // getpriority with PRIO_PROCESS and a thread id gives that single thread's nice value on
    // Linux; a higher value means a lower priority.
    auto nice = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    int window = nice();
    int reader = window, helper = window;
    std::thread([&] {
        platform::LowerThisThreadPriority();
        reader = nice();
        // Started after the lowering, the helper thread must inherit the reader's nice value.
        std::thread([&] { helper = nice(); }).join();
    }).join();
    EXPECT_GT(reader, window);
    EXPECT_EQ(helper, reader);
    // The test's own thread keeps its original nice value.
    EXPECT_EQ(nice(), window);
}
