#pragma once
#include <cstdint>

namespace platform {

// Milliseconds of a steady clock; only differences between two readings mean anything.
std::uint32_t TickCount();

}  // namespace platform
