#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace fuzzing {

namespace {

struct InputFolder {
    std::string folder;
    std::string file;

    InputFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantelo-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) Fail("cannot create a temporary folder");
        folder = pattern;
        file = folder + "/input.jpg";
    }
    ~InputFolder() {
        unlink(file.c_str());
        // The rewrite target leaves nothing behind unless it failed mid-way.
        unlink((file + ".tmp").c_str());
        rmdir(folder.c_str());
    }
};

InputFolder& Folder() {
    static InputFolder folder;
    return folder;
}

}  // namespace

const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size) {
    const std::string& path = Folder().file;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot write the input file");
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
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
