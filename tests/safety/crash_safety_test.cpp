// A write killed with SIGKILL after each of the system calls it depends on:
// whatever the moment, the folder holds the photo whole, old or new, under
// one name, with its old or new backup file, the modification time and mode
// that go with that content, and nothing left over that the program takes for a photo or a backup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/safety/safety_checks.h"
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

void Refill(Operation operation, const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    Prepare(operation, folder);
}

class CrashSafetyTest : public ::testing::TestWithParam<Operation> {};

TEST_P(CrashSafetyTest, KilledAfterAnyCallLeavesTheOldOrTheNewPhotoAndBackup) {
    Operation operation = GetParam();
    testing_support::TempDir dir;
    FolderVersions versions;
    versions.folder = dir.Path();
    Prepare(operation, versions.folder);
    versions.before = ReadFolder(versions.folder);
    struct stat photoBefore{};
    ASSERT_EQ(stat((versions.folder + OldName(operation)).c_str(), &photoBefore), 0);
    DriverRun whole = RunDriver(operation, versions.folder, -1);
    ASSERT_EQ(whole.exitCode, 0) << "the undisturbed write must succeed";
    versions.after = ReadFolder(versions.folder);
    ASSERT_NE(versions.after, versions.before);
    // Every call of the write is a point to stop at, the first rename and fsync among them.
    ASSERT_GE(whole.calls, 6);

    int seenVersions[2] = {0, 0};
    for (long stop = 0; stop < whole.calls; ++stop) {
        SCOPED_TRACE("killed after " + std::to_string(stop) + " of " + std::to_string(whole.calls) + " calls");
        Refill(operation, versions.folder);
        DriverRun run = RunDriver(operation, versions.folder, stop);
        ASSERT_TRUE(run.killed);
        FolderState now = ReadFolder(versions.folder);
        int version = ExpectOldOrNew(operation, versions, now);
        if (version >= 0) ++seenVersions[version];
        ExpectTimesAndMode(operation, versions.folder, photoBefore, version);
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

}  // namespace
}  // namespace safety
