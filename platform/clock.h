#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of a steady clock; only differences between two readings mean anything.
std::uint32_t TickCount();

// Now, in nanoseconds since the epoch, by the coarse clock the kernel stamps
// file times with: a file changed after this reading never gets an earlier time.
std::int64_t FileClockNowNs();

}  // namespace platform
