// A write killed with SIGKILL after each of the system calls it depends on:
// whatever the moment, the folder holds the photo whole, old or new, under
// one name, with its old or new backup file, the modification time and mode
// that go with that content, and nothing left over that the program takes for a photo or a backup.
// And the next start shows each photo with the fields it holds, finds it by
// them, and keeps them through a later save: a save whose record went into
// the backup's journal is believed only where the photo holds it. A copy or
// a move leaves each photo whole in its old folder or its new one, and its
// backup record in the folder it is in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/safety/safety_checks.h"
#include "tests/safety/transfer_checks.h"
#include "tests/support/temp_dir.h"

namespace safety {
namespace {

struct DriverRun {
    bool killed = false;
    int exitCode = -1;
    long calls = -1;
};

// Runs the crash driver; stopAfter < 0 lets it finish.
DriverRun RunDriver(Operation operation, const std::string& folder, long stopAfter) {
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        if (stopAfter >= 0) setenv("VANTELO_STOP_AFTER", std::to_string(stopAfter).c_str(), 1);
        std::string name(OperationName(operation));
        execl(VANTELO_CRASH_DRIVER, VANTELO_CRASH_DRIVER, name.c_str(), folder.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    DriverRun run;
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (!text.empty()) run.calls = std::strtol(text.c_str(), nullptr, 10);
    return run;
}

class CrashSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(CrashSafetyTest, KilledAfterAnyCallLeavesTheOldOrTheNewPhotoAndBackup) {
    Operation operation = GetParam();
    testing_support::TempDir dir;
    FolderVersions versions = PreparedVersions(operation, dir.Path());
    struct stat photoBefore{};
    ASSERT_EQ(stat((versions.folder + OldName(operation)).c_str(), &photoBefore), 0);
    DriverRun whole = RunDriver(operation, versions.folder, -1);
    ASSERT_EQ(whole.exitCode, 0) << "the undisturbed write must succeed";
    versions.after = ReadFolder(versions.folder);
    ASSERT_NE(versions.after, versions.before);
    if (operation != Operation::BackupSave) {
        SCOPED_TRACE("undisturbed");
        ExpectNextStartShowsWhatThePhotosHold(operation, versions.folder);
    }
    // Every call of the write is a point to stop at, the first rename and fsync among them.
    ASSERT_GE(whole.calls, 6);

    int seenVersions[2] = {0, 0};
    for (long stop = 0; stop < whole.calls; ++stop) {
        SCOPED_TRACE("killed after " + std::to_string(stop) + " of " + std::to_string(whole.calls) + " calls");
        Refill(operation, versions.folder);
        DriverRun run = RunDriver(operation, versions.folder, stop);
        ASSERT_TRUE(run.killed);
        FolderState now = ReadFolder(versions.folder);
        int version = ExpectOldOrNew(operation, versions, now, false, EmptyJournal::Allowed);
        if (version >= 0) ++seenVersions[version];
        ExpectTimesAndMode(operation, versions.folder, photoBefore, version);
        // The backup operation stores a caption its photo never had, which the next start rightly lists.
        if (operation != Operation::BackupSave) ExpectNextStartShowsWhatThePhotosHold(operation, versions.folder);
        ExpectLeftoversIgnored(versions.folder, now);
    }
    // The kills fell on both sides of the moment the photo changes.
    EXPECT_GT(seenVersions[0], 0);
    if (operation != Operation::BackupSave) {
        EXPECT_GT(seenVersions[1], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, CrashSafetyTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(OperationName(info.param)); });

// What the undisturbed operation leaves: one save goes into the journal and
// leaves the backup file alone; the batch, which had to read the backup for
// its stripped photo, and the merge write the backup file and drop the journal.
void ExpectUndisturbedRun(Operation operation, const FolderVersions& versions) {
    const std::string backupName = backup::BackupFileName(versions.folder);
    const std::string journalName = JournalName(versions.folder);
    bool merges = operation != Operation::JournalSave;
    EXPECT_EQ(versions.before.count(journalName), operation == Operation::JournalSave ? 0u : 1u)
        << "as prepared, a journal of an earlier run";
    EXPECT_EQ(versions.after.count(journalName), merges ? 0u : 1u);
    EXPECT_EQ(versions.after.at(backupName) != versions.before.at(backupName), merges);
    if (!merges && versions.after.count(journalName)) {
        EXPECT_GT(versions.after.at(journalName).size(), backup::kBackupHeader.size()) << "the save's record";
    }
}

class JournalCrashSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(JournalCrashSafetyTest, KilledAfterAnyCallTheNextStartShowsWhatEachPhotoHolds) {
    Operation operation = GetParam();
    testing_support::TempDir dir;
    FolderVersions versions = PreparedVersions(operation, dir.Path());
    const auto statusBefore = PhotoStatus(versions.folder);
    DriverRun whole = RunDriver(operation, versions.folder, -1);
    ASSERT_EQ(whole.exitCode, 0) << "the undisturbed operation must succeed";
    versions.after = ReadFolder(versions.folder);
    ExpectUndisturbedRun(operation, versions);
    int saved = 0;
    for (const auto& [name, status] : statusBefore) saved += versions.after.at(name) != versions.before.at(name);
    {
        SCOPED_TRACE("undisturbed");
        ExpectNextStartShowsWhatThePhotosHold(operation, versions.folder);
    }
    ASSERT_GE(whole.calls, 6);

    std::set<int> seenSaved;
    for (long stop = 0; stop < whole.calls; ++stop) {
        SCOPED_TRACE("killed after " + std::to_string(stop) + " of " + std::to_string(whole.calls) + " calls");
        Refill(operation, versions.folder);
        DriverRun run = RunDriver(operation, versions.folder, stop);
        ASSERT_TRUE(run.killed);
        FolderState now = ReadFolder(versions.folder);
        int changed = ExpectEachPhotoOldOrNew(versions, now, statusBefore, EmptyJournal::Allowed);
        if (changed >= 0) seenSaved.insert(changed);
        ExpectNextStartShowsWhatThePhotosHold(operation, versions.folder);
    }
    // The kills fell before, between and after the writes of the photos.
    // Written on several threads, the photos a kill between the first and
    // the last write meets depend on the threads' timing: there the kills
    // must fall before the first and after the last.
    std::set<int> everyCount;
    for (int count = 0; count <= saved; ++count) everyCount.insert(count);
    if (operation == Operation::WriterBatch) {
        EXPECT_TRUE(seenSaved.count(0) && seenSaved.count(saved)) << testing::PrintToString(seenSaved);
        return;
    }
    EXPECT_EQ(seenSaved, everyCount);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalCrashSafetyTest, ::testing::ValuesIn(kJournalOperations),
                         [](const auto& info) { return std::string(OperationName(info.param)); });

class TransferCrashSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(TransferCrashSafetyTest, KilledAfterAnyCallEachPhotoIsWholeWithItsRecordInItsOldOrNewFolder) {
    Operation operation = GetParam();
    TransferPlace place(operation);
    if (!HasOtherFileSystem(operation, place.Path())) GTEST_SKIP() << "/dev/shm is no other file system here";
    TransferVersions versions = PreparedTransfer(operation, place.Path());
    const int photos = static_cast<int>(TransferredPhotos().size());
    DriverRun whole = RunDriver(operation, place.Path(), -1);
    ASSERT_EQ(whole.exitCode, 0) << "the undisturbed operation must succeed";
    {
        SCOPED_TRACE("undisturbed");
        FolderState fromNow = ReadFolder(versions.from), toNow = ReadFolder(versions.to);
        EXPECT_EQ(ExpectEachPhotoWholeInItsOldOrNewFolder(operation, versions, fromNow, toNow, EmptyJournal::Refused),
                  photos);
        ExpectRecordsFollowed(operation, versions);
        ExpectNextStartsShowWhatThePhotosHold(operation, versions);
    }
    ASSERT_GE(whole.calls, 6);

    std::set<int> seenArrived;
    for (long stop = 0; stop < whole.calls; ++stop) {
        SCOPED_TRACE("killed after " + std::to_string(stop) + " of " + std::to_string(whole.calls) + " calls");
        Prepare(operation, place.Path());
        DriverRun run = RunDriver(operation, place.Path(), stop);
        ASSERT_TRUE(run.killed);
        FolderState fromNow = ReadFolder(versions.from), toNow = ReadFolder(versions.to);
        int arrived = ExpectEachPhotoWholeInItsOldOrNewFolder(operation, versions, fromNow, toNow, EmptyJournal::Allowed);
        if (arrived >= 0) seenArrived.insert(arrived);
        ExpectNextStartsShowWhatThePhotosHold(operation, versions);
    }
    // The kills fell before, between and after the photos.
    std::set<int> everyCount;
    for (int count = 0; count <= photos; ++count) everyCount.insert(count);
    EXPECT_EQ(seenArrived, everyCount);
}

INSTANTIATE_TEST_SUITE_P(Transfers, TransferCrashSafetyTest, ::testing::ValuesIn(kTransferOperations),
                         [](const auto& info) { return std::string(OperationName(info.param)); });

}  // namespace
}  // namespace safety
