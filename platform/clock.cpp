#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {

std::uint32_t TickCount() {
    using namespace std::chrono;
    // Wraps like a 32-bit millisecond counter; callers subtract unsigned values.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t FileClockNowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace platform
