#pragma once
// Calendar values to time values and back, in local time.
#include <ctime>
#include <string>

namespace metadata {

// The local time of that calendar moment, daylight saving decided by the time
// library. -1 when it cannot be represented: a year before 1900, or a moment
// outside the signed 32-bit range that older readers of these files use.
std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);

// "YYYY:MM:DD HH:MM:SS" of the local time; empty when it has no calendar form.
std::string FormatExifTime(std::time_t time);

}  // namespace metadata
