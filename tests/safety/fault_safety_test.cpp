// Each system call a write depends on fails in turn, with the error a real
// failure gives (a full disk for write, an I/O error for fsync, no permission
// for the others): the failure is reported, and the photo, its name, mode and
// modification time and its backup file stay or are put back. Whatever
// failed, the next start shows each photo with the fields it holds, finds it
// by them, and keeps them through a later save. A copy or a move reported
// done has every photo in its new folder, and one that failed has lost none.
#include <gtest/gtest.h>

#include <atomic>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "platform/system_calls.h"
#include "tests/safety/safety_checks.h"
#include "tests/safety/transfer_checks.h"
#include "tests/support/temp_dir.h"

namespace safety {
namespace {

using platform::SystemCall;

// A batch writes on more than one thread.
struct Injection {
    std::atomic<long> calls = 0;
    long failAt = -1;
    std::atomic<SystemCall> failed{};
} g_injection;

int ErrorFor(SystemCall call) {
    switch (call) {
        case SystemCall::Write: return ENOSPC;
        case SystemCall::Fsync: return EIO;
        case SystemCall::Open: return EMFILE;
        default: return EACCES;
    }
}

int FailOne(SystemCall call, const char*) {
    if (g_injection.calls.fetch_add(1) != g_injection.failAt) return 0;
    g_injection.failed = call;
    return ErrorFor(call);
}

const char* CallName(SystemCall call) {
    static const char* const kNames[] = {"open", "write", "fsync", "rename", "link", "unlink", "chmod", "utimensat"};
    return kNames[static_cast<int>(call)];
}

// Runs the operation with call number failAt failing (none when negative).
bool RunFailing(Operation operation, const std::string& folder, long failAt, std::string& report) {
    g_injection.calls = 0;
    g_injection.failAt = failAt;
    g_injection.failed = SystemCall{};
    platform::SetSystemCallHook(FailOne);
    bool ok = Run(operation, folder, report);
    platform::SetSystemCallHook(nullptr);
    return ok;
}

struct stat Status(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// A file that was not there before is a temporary one left behind, unless it
// is a photo under its new name (the photo checks count those) or the journal,
// which holds changes the backup file does not (see ExpectJournalWhole).
void ExpectNothingLeftBehind(const FolderVersions& versions, const FolderState& now) {
    for (const auto& [name, bytes] : now)
        if (!versions.before.count(name) && !folder::IsPhotoFileName(name) && name != JournalName(versions.folder))
            ADD_FAILURE() << "a temporary file was left behind: " << name;
}

class FaultSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(FaultSafetyTest, EachFailingCallIsReportedAndLosesNothing) {
    Operation operation = GetParam();
    testing_support::TempDir dir;
    FolderVersions versions = PreparedVersions(operation, dir.Path());
    const struct stat photoBefore = Status(versions.folder + OldName(operation));
    std::string report;
    ASSERT_TRUE(RunFailing(operation, versions.folder, -1, report)) << report;
    versions.after = ReadFolder(versions.folder);
    const long calls = g_injection.calls;
    ASSERT_GE(calls, 6);
    const std::string backupName = backup::BackupFileName(versions.folder);

    for (long failAt = 0; failAt < calls; ++failAt) {
        Refill(operation, versions.folder);
        report.clear();
        bool ok = RunFailing(operation, versions.folder, failAt, report);
        SCOPED_TRACE(std::string("failing ") + CallName(g_injection.failed) + " (call " + std::to_string(failAt) +
                     "); reported: " + (ok ? "success" : "failure") + " " + report);
        FolderState now = ReadFolder(versions.folder);
        // The store merges what its journal holds when it goes, after a failed save too.
        int version = ExpectOldOrNew(operation, versions, now, true, EmptyJournal::Refused);
        if (g_injection.failed != SystemCall::Unlink) ExpectNothingLeftBehind(versions, now);
        // Success means the new photo; a failure the old one, said in the report.
        if (operation != Operation::BackupSave) {
            EXPECT_EQ(version, ok ? 1 : 0);
        }
        if (!ok) {
            EXPECT_FALSE(report.empty());
        }
        // An old backup file loses nothing while the journal beside it holds the change.
        auto journal = now.find(JournalName(versions.folder));
        bool journalKeepsIt = journal != now.end() && journal->second.size() > backup::kBackupHeader.size();
        if (ok && now[backupName] != versions.after.at(backupName) && !journalKeepsIt) {
            EXPECT_NE(report.find("backup not written"), std::string::npos) << "a lost backup write went unsaid";
        }

        // The times go onto the temporary file and are put back after the rename as
        // well: one failing call of either kind leaves the wanted time all the same.
        ExpectTimesAndMode(operation, versions.folder, photoBefore, version);
        if (operation != Operation::BackupSave) ExpectNextStartShowsWhatThePhotosHold(operation, versions.folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, FaultSafetyTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) { return std::string(OperationName(info.param)); });

class JournalFaultSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(JournalFaultSafetyTest, EachFailingCallIsReportedAndTheNextStartShowsWhatEachPhotoHolds) {
    Operation operation = GetParam();
    testing_support::TempDir dir;
    FolderVersions versions = PreparedVersions(operation, dir.Path());
    const auto statusBefore = PhotoStatus(versions.folder);
    std::string report;
    ASSERT_TRUE(RunFailing(operation, versions.folder, -1, report)) << report;
    versions.after = ReadFolder(versions.folder);
    const long calls = g_injection.calls;
    ASSERT_GE(calls, 6);
    int saved = 0;
    for (const auto& [name, status] : statusBefore) saved += versions.after.at(name) != versions.before.at(name);

    for (long failAt = 0; failAt < calls; ++failAt) {
        Refill(operation, versions.folder);
        report.clear();
        bool ok = RunFailing(operation, versions.folder, failAt, report);
        SCOPED_TRACE(std::string("failing ") + CallName(g_injection.failed) + " (call " + std::to_string(failAt) +
                     "); reported: " + (ok ? "success" : "failure") + " " + report);
        FolderState now = ReadFolder(versions.folder);
        int changed = ExpectEachPhotoOldOrNew(versions, now, statusBefore, EmptyJournal::Refused);
        if (g_injection.failed != SystemCall::Unlink) ExpectNothingLeftBehind(versions, now);
        if (ok) {
            EXPECT_EQ(changed, saved) << "success was reported for photos that were not saved";
        } else {
            EXPECT_FALSE(report.empty());
        }
        ExpectNextStartShowsWhatThePhotosHold(operation, versions.folder);
    }
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalFaultSafetyTest, ::testing::ValuesIn(kJournalOperations),
                         [](const auto& info) { return std::string(OperationName(info.param)); });

class TransferFaultSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(TransferFaultSafetyTest, EachFailingCallIsReportedAndEachPhotoIsWholeWithItsRecordInItsOldOrNewFolder) {
    Operation operation = GetParam();
    TransferPlace place(operation);
    if (!HasOtherFileSystem(operation, place.Path())) GTEST_SKIP() << "/dev/shm is no other file system here";
    TransferVersions versions = PreparedTransfer(operation, place.Path());
    const int photos = static_cast<int>(TransferredPhotos().size());
    std::string report;
    ASSERT_TRUE(RunFailing(operation, place.Path(), -1, report)) << report;
    const long calls = g_injection.calls;
    ASSERT_GE(calls, 6);

    for (long failAt = 0; failAt < calls; ++failAt) {
        Prepare(operation, place.Path());
        report.clear();
        bool ok = RunFailing(operation, place.Path(), failAt, report);
        SCOPED_TRACE(std::string("failing ") + CallName(g_injection.failed) + " (call " + std::to_string(failAt) +
                     "); reported: " + (ok ? "success" : "failure") + " " + report);
        FolderState fromNow = ReadFolder(versions.from), toNow = ReadFolder(versions.to);
        int arrived = ExpectEachPhotoWholeInItsOldOrNewFolder(operation, versions, fromNow, toNow, EmptyJournal::Refused);
        if (g_injection.failed != SystemCall::Unlink) {
            ExpectNothingLeftBehind({versions.from, versions.fromBefore, {}}, fromNow);
            ExpectNothingLeftBehind({versions.to, versions.toBefore, {}}, toNow);
        }
        if (ok) {
            EXPECT_EQ(arrived, photos) << "success was reported for photos that did not arrive";
            if (operation != Operation::Copy) {
                for (const std::string& name : TransferredPhotos()) {
                    EXPECT_FALSE(fromNow.count(name)) << name << " was reported moved and is still in its old folder";
                }
            }
        } else {
            EXPECT_FALSE(report.empty());
        }
        ExpectNextStartsShowWhatThePhotosHold(operation, versions);
    }
}

INSTANTIATE_TEST_SUITE_P(Transfers, TransferFaultSafetyTest, ::testing::ValuesIn(kTransferOperations),
                         [](const auto& info) { return std::string(OperationName(info.param)); });

}  // namespace
}  // namespace safety
