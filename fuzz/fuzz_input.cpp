/*
 * Gives each fuzz process one input file for readers that take a file name. The first
 * WriteInputFile call creates a function-local InputFolder. That object clears folders left by
 * ended processes, then makes a private folder under TMPDIR (or /tmp) named by the prefix and this
 * process's id. Each call then rewrites input.jpg in that folder. Fail prints the broken invariant
 * and aborts.
 */
#include "fuzz/fuzz_input.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzing {

namespace {

constexpr std::string_view kPrefix = "vantelo-fuzz-";

// libFuzzer ends a process without running destructors, so each process's
// folder is named by its process id, and the folders of processes that are
// gone are removed by the next one.
void RemoveFoldersOfEndedProcesses(const std::filesystem::path& base) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        std::string name = entry.path().filename();
        if (!name.starts_with(kPrefix)) continue;
        // A suffix that is not a number gives 0, which the pid > 0 test skips.
        long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
        // Signal 0 only tests whether the process exists; ESRCH means it is gone. A folder whose
        // process still runs, or belongs to another user (EPERM), stays.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), error);
    }
}

struct InputFolder {
    std::string folder;
    std::string file;

    InputFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string baseFolder = base && *base ? base : "/tmp";
        RemoveFoldersOfEndedProcesses(baseFolder);
        folder = baseFolder + "/" + std::string(kPrefix) + std::to_string(getpid());
        std::error_code error;
        // Clears a folder left by an earlier process that had the same id.
        std::filesystem::remove_all(folder, error);
        // Mode 0700 keeps the folder to this user.
        if (mkdir(folder.c_str(), 0700) != 0) Fail("cannot create a temporary folder");
        file = folder + "/input.jpg";
    }
    ~InputFolder() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

InputFolder& Folder() {
    // Built on the first call only; its destructor runs at a normal exit.
    static InputFolder folder;
    return folder;
}

}  // namespace

const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size) {
    const std::string& path = Folder().file;
    // O_TRUNC keeps a shorter input from ending in the tail of the previous, longer one.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot write the input file");
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        // A zero-byte write also fails, so a stalled write cannot loop forever.
        if (n <= 0) Fail("cannot write the input file");
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return path;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
