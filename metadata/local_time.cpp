#include "metadata/local_time.h"

#include <cstdint>
#include <limits>

namespace metadata {

std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900) return -1;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    std::time_t time = std::mktime(&tm);
    if (time < std::numeric_limits<std::int32_t>::min() || time > std::numeric_limits<std::int32_t>::max())
        return -1;
    return time;
}

std::string FormatExifTime(std::time_t time) {
    std::tm tm{};
    if (!localtime_r(&time, &tm)) return {};
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm);
    return std::string(text, length);
}

}  // namespace metadata
