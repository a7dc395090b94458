#include "platform/deferred_close.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDelay = std::chrono::milliseconds(250);
constexpr std::size_t kMostWaiting = 16;

struct Pending {
    int fd;
    Clock::time_point due;
};

// Never destroyed: the closing thread may still wait on it while the process exits.
struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Pending> pending;
    bool running = false;
};
Queue& TheQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

void CloseWhenDue() {
    Queue& q = TheQueue();
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.wake.wait(lock, [&] { return !q.pending.empty(); });
        Pending next = q.pending.front();
        if (Clock::now() < next.due) {
            q.wake.wait_until(lock, next.due);
            continue;
        }
        q.pending.pop_front();
        lock.unlock();
        ::close(next.fd);
        lock.lock();
    }
}

}  // namespace

void CloseLater(int fd) {
    if (fd < 0) return;
    Queue& q = TheQueue();
    {
        std::lock_guard lock(q.mutex);
        if (q.pending.size() < kMostWaiting) {
            q.pending.push_back({fd, Clock::now() + kDelay});
            // Lives as long as the process; whatever is still waiting at exit is closed by the kernel.
            if (!q.running) std::thread(CloseWhenDue).detach();
            q.running = true;
            q.wake.notify_one();
            return;
        }
    }
    ::close(fd);
}

}  // namespace platform
