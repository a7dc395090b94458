#pragma once
// A named pipe that nobody writes to. Code that opens it the ordinary way
// waits for a writer for ever; the pipe plays that writer once a reader has
// waited longer than a grace period, so such a test fails instead of hanging.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

class BlockingPipe {
public:
    explicit BlockingPipe(std::string path, std::chrono::milliseconds grace = std::chrono::milliseconds(1500))
        : m_path(std::move(path)), m_created(mkfifo(m_path.c_str(), 0600) == 0) {
        if (m_created) m_watch = std::thread([this, grace] { Watch(grace); });
    }
    ~BlockingPipe() {
        m_stop = true;
        if (m_watch.joinable()) m_watch.join();
    }
    BlockingPipe(const BlockingPipe&) = delete;
    BlockingPipe& operator=(const BlockingPipe&) = delete;

    bool Created() const { return m_created; }
    // How often a reader was found waiting and had to be let go.
    int Releases() const { return m_releases; }

private:
    void Watch(std::chrono::milliseconds grace) {
        auto waited = std::chrono::milliseconds(0);
        constexpr auto kStep = std::chrono::milliseconds(20);
        while (!m_stop) {
            std::this_thread::sleep_for(kStep);
            waited += kStep;
            if (waited < grace) continue;
            waited = std::chrono::milliseconds(0);
            // Opening the writing end without blocking succeeds only while a
            // reader holds the pipe open; closing it gives that reader an end of
            // file. A file saved over the pipe meanwhile is no reader. Counted
            // first: the reader goes on the moment the pipe opens.
            ++m_releases;
            int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st{};
            if (fd < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) --m_releases;
            if (fd >= 0) ::close(fd);
        }
    }

    std::string m_path;
    bool m_created;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_releases{0};
    std::thread m_watch;
};

}  // namespace testing_support
