/*
 * Turns calendar fields into local time values through mktime, and time values back into EXIF text
 * through localtime_r and strftime. While a LocalTimeBatch lives on the thread, LocalTimeAsLibrary
 * reuses one mktime answer for each calendar hour whose UTC offset is steady, adding the minutes
 * and seconds itself; every other case goes to mktime directly. Batches nest: each keeps the batch
 * it hid and puts it back when destroyed, so they must end in reverse order of creation.
 */
#include "metadata/local_time.h"

#include <cstdint>
#include <limits>

namespace metadata {

namespace {

thread_local LocalTimeBatch* t_batch = nullptr;

std::time_t AskTimeLibrary(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Fields the library would not have to carry into the next unit.
bool InRange(int year, int month, int day, int hour, int minute, int second) {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool UtcOffset(std::time_t time, long& offset, std::tm* fields = nullptr) {
    std::tm tm{};
    if (!localtime_r(&time, &tm)) return false;
    offset = tm.tm_gmtoff;
    if (fields) *fields = tm;
    return true;
}

}  // namespace

LocalTimeBatch::LocalTimeBatch() : m_outer(t_batch) { t_batch = this; }

LocalTimeBatch::~LocalTimeBatch() { t_batch = m_outer; }

std::time_t LocalTimeBatch::SteadyHourStart(int year, int month, int day, int hour) {
    // The packing leaves room for a month below 16 and a day and hour below 32, which InRange
    // ensures: 2004-07-15 hour 10 gives 32841194.
    std::int64_t key = ((std::int64_t(year) * 16 + month) * 32 + day) * 32 + hour;
    // The entry starts as -1, so an hour that failed or was found unsteady stays -1, and later
    // calls for it go straight to mktime.
    auto [it, added] = m_hours.try_emplace(key, -1);
    if (!added) return it->second;
    std::time_t start = AskTimeLibrary(year, month, day, hour, 0, 0);
    if (start == -1) return -1;
    // The same offset two hours either side: no change of it can make a
    // moment of this hour missing or twice there.
    constexpr std::time_t kMargin = 2 * 3600;
    long before, at, after;
    std::tm fields{};
    if (!UtcOffset(start - kMargin, before) || !UtcOffset(start, at, &fields) ||
        !UtcOffset(start + kMargin, after))
        return -1;
    // mktime may move a nonexistent hour to another one, so the start must read back as hh:00:00
    // of the very same day.
    bool sameHour = fields.tm_year == year - 1900 && fields.tm_mon == month - 1 && fields.tm_mday == day &&
                    fields.tm_hour == hour && fields.tm_min == 0 && fields.tm_sec == 0;
    if (before == at && at == after && sameHour) it->second = start;
    return it->second;
}

std::time_t LocalTimeAsLibrary(int year, int month, int day, int hour, int minute, int second) {
    std::time_t start = -1;
    // Fields out of range are left to mktime, which carries them into the next unit; the cached
    // path never sees them.
    if (t_batch && InRange(year, month, day, hour, minute, second))
        start = t_batch->SteadyHourStart(year, month, day, hour);
    if (start != -1) return start + minute * 60 + second;
    return AskTimeLibrary(year, month, day, hour, minute, second);
}

std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900) return -1;
    std::time_t time = LocalTimeAsLibrary(year, month, day, hour, minute, second);
    // The 32-bit bound holds even where time_t is wider.
    if (time < std::numeric_limits<std::int32_t>::min() || time > std::numeric_limits<std::int32_t>::max())
        return -1;
    return time;
}

std::string FormatExifTime(std::time_t time) {
    std::tm tm{};
    if (!localtime_r(&time, &tm)) return {};
    char text[64];
    // strftime gives 0 when the text does not fit, which yields an empty string.
    std::size_t length = std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm);
    return std::string(text, length);
}

}  // namespace metadata
