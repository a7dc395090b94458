#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {
// Enough for the window's thread to take most of a shared processor, not so
// much that the work stalls behind every other program.
constexpr int kBackgroundNice = 10;
}  // namespace

void LowerThisThreadPriority() {
    // On Linux the niceness belongs to the thread, not to the process.
    int now = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (now < kBackgroundNice) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundNice);
}

}  // namespace platform
