#include "platform/clock.h"

#include <chrono>

namespace platform {

std::uint32_t TickCount() {
    using namespace std::chrono;
    // Wraps like a 32-bit millisecond counter; callers subtract unsigned values.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform
