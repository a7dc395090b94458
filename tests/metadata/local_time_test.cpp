// Taken dates converted in a batch, where each calendar hour goes to the
// time library once, against the library asked for every moment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "metadata/local_time.h"
#include "tests/support/local_time.h"

using metadata::LocalTimeBatch;
using metadata::MakeLocalTime;
using testing_support::LocalTime;

namespace {

// Sets the zone for one test and puts the previous one back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old, m_hadOld = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (m_hadOld) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string m_old;
    bool m_hadOld = false;
};

struct Moment {
    int year, month, day, hour, minute, second;
};

}  // namespace

TEST(LocalTimeBatch, GivesTheLibrarysTimeAroundDaylightSavingChanges) {
    struct Zone {
        const char* tz;
        Moment moments[6];
    } zones[] = {
        // Central Europe: an hour forward at 02:00 on 2021-03-28, back at 03:00 on 2021-10-31.
        {"CET-1CEST,M3.5.0,M10.5.0/3",
         {{2021, 3, 28, 1, 59, 59}, {2021, 3, 28, 3, 0, 0}, {2021, 3, 28, 3, 59, 58}, {2021, 10, 31, 1, 30, 0},
          {2021, 10, 31, 3, 15, 0}, {2021, 7, 14, 12, 34, 56}}},
        // Lord Howe Island: half an hour forward at 02:00, so 02:30 to 02:59 exist and 02:00 does not.
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
         {{2021, 10, 3, 2, 45, 0}, {2021, 10, 3, 2, 30, 0}, {2021, 10, 3, 1, 59, 59}, {2021, 10, 3, 3, 10, 0},
          {2021, 6, 1, 8, 0, 1}, {2024, 2, 29, 23, 59, 59}}},
        {"UTC0", {{1970, 1, 1, 0, 0, 0}, {2038, 1, 19, 3, 14, 7}, {2038, 1, 19, 3, 14, 8}, {1969, 12, 31, 23, 59, 59},
                  {2000, 2, 29, 12, 0, 0}, {2001, 12, 31, 23, 59, 59}}},
    };
    for (const Zone& zone : zones) {
        ZoneScope scope(zone.tz);
        for (const Moment& m : zone.moments) {
            std::time_t alone = MakeLocalTime(m.year, m.month, m.day, m.hour, m.minute, m.second);
            LocalTimeBatch batch;
            // The hour's start first, then the moment itself from what the batch kept.
            MakeLocalTime(m.year, m.month, m.day, m.hour, 0, 0);
            std::time_t batched = MakeLocalTime(m.year, m.month, m.day, m.hour, m.minute, m.second);
            EXPECT_EQ(batched, alone) << zone.tz << " " << m.year << "-" << m.month << "-" << m.day << " " << m.hour
                                      << ":" << m.minute << ":" << m.second;
        }
    }
}

TEST(LocalTimeBatch, FieldsOutOfRangeAreCarriedAsTheLibraryCarriesThem) {
    ZoneScope scope("CET-1CEST,M3.5.0,M10.5.0/3");
    LocalTimeBatch batch;
    EXPECT_EQ(MakeLocalTime(2008, 13, 15, 9, 52, 1), LocalTime(2009, 1, 15, 9, 52, 1));
    EXPECT_EQ(MakeLocalTime(2021, 2, 29, 10, 0, 0), LocalTime(2021, 3, 1, 10, 0, 0));
    EXPECT_EQ(MakeLocalTime(2021, 5, 1, 10, 59, 60), LocalTime(2021, 5, 1, 11, 0, 0));
    EXPECT_EQ(MakeLocalTime(0, 0, 0, 0, 0, 0), -1);
}
