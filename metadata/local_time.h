#pragma once
// Calendar values to time values and back, in local time.
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>

namespace metadata {

// The local time of that calendar moment, daylight saving decided by the time
// library. -1 when it cannot be represented: a year before 1900, or a moment
// outside the signed 32-bit range that older readers of these files use.
std::time_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);
// What the time library's mktime gives for these fields (out-of-range fields
// carried into the next unit), daylight saving decided by it; -1 where it
// fails. No limits of its own.
std::time_t LocalTimeAsLibrary(int year, int month, int day, int hour, int minute, int second);

// While one lives on a thread, MakeLocalTime on that thread asks the time
// library only once for each calendar hour away from a daylight-saving change:
// the library looks at the zone file again on every call, and the photos of a
// folder share few hours. The zone is taken as fixed while the batch lives.
class LocalTimeBatch {
public:
    LocalTimeBatch();
    ~LocalTimeBatch();
    LocalTimeBatch(const LocalTimeBatch&) = delete;
    LocalTimeBatch& operator=(const LocalTimeBatch&) = delete;

    // The time of hh:00:00 of that hour when every moment of the hour is
    // that time plus its minutes and seconds; -1 otherwise.
    std::time_t SteadyHourStart(int year, int month, int day, int hour);

private:
    std::unordered_map<std::int64_t, std::time_t> m_hours;
    LocalTimeBatch* m_outer;
};

// "YYYY:MM:DD HH:MM:SS" of the local time; empty when it has no calendar form.
std::string FormatExifTime(std::time_t time);

}  // namespace metadata
