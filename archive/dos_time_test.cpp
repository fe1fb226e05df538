// MS-DOS times read as local wall times must be what mktime makes of them,
// on both sides of every change of offset: the reading does without mktime
// so as not to look at the time-zone file once per entry.
#include "archive/dos_time.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>

#include "archive/testing/fixtures.h"

namespace murvex::archive {
namespace {

using testing::ScopedTimeZone;

uint16_t DosDate(const struct tm& t) {
  return static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}
uint16_t DosClock(const struct tm& t) {
  return static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

// The wall time that instant t shows in the local zone, as if it were UTC.
int64_t Shown(int64_t t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm;
  if (localtime_r(&tt, &tm) == nullptr) return INT64_MIN;
  return timegm(&tm);
}

TEST(DosTimeTest, LocalTimesOnBothSidesOfDaylightSavingChanges) {
  ScopedTimeZone tz("Europe/Berlin");
  const struct {
    int year, month, day, hour, minute, second;
    int64_t want;
  } cases[] = {
      {2021, 3, 28, 1, 59, 58, 1616893198},   // the last of winter time
      {2021, 3, 28, 3, 0, 0, 1616893200},     // two seconds on: summer time
      {2021, 3, 28, 2, 30, 0, 1616895000},    // skipped: shows as 03:30, as mktime reads it
      {2021, 10, 31, 1, 59, 58, 1635638398},  // summer time
      {2021, 10, 31, 2, 30, 0, 1635640200},   // happens twice: the first
      {2021, 10, 31, 3, 0, 0, 1635645600},    // winter time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    struct tm t = {};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(DosTimeLocal(DosDate(t), DosClock(t)), c.want);
  }
}

// Wall times of two years, every half hour, and on the days of a change
// every minute and every 2 seconds around each half hour, in zones north
// and south, with half-hour changes and with changes at midnight: the same
// instant as mktime, except that of a wall time which happens twice the
// first is taken (mktime takes either, by the offset of its last call).
TEST(DosTimeTest, LocalTimesAsMktimeReadsThem) {
  const char* const zones[] = {
      "Europe/Berlin",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "AEST-10AEDT,M10.1.0,M4.1.0/3",
      "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
      "<-03>3<-02>,M11.1.0/0,M2.3.0/0",
  };
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    int mismatches = 0;
    for (const int year : {1996, 2099}) {
      SCOPED_TRACE(year);
      struct tm first = {};
      first.tm_year = year - 1900;
      first.tm_mday = 1;
      const int64_t start = timegm(&first);
      int skipped = 0;
      for (int64_t day = start; day < start + 365 * 86400; day += 86400) {
        const int64_t before = day - 86400, after = day + 2 * 86400;
        const bool change = Shown(before) - before != Shown(after) - after;
        for (int64_t wall = day; wall < day + 86400; wall += change ? 2 : 1800) {
          const int64_t in_half_hour = (wall - day) % 1800;
          if (change && in_half_hour > 120 && in_half_hour < 1680 && wall % 60 != 0) continue;
          const time_t w = static_cast<time_t>(wall);
          struct tm t;
          gmtime_r(&w, &t);
          struct tm m = t;
          m.tm_isdst = -1;
          const int64_t want = mktime(&m);
          const int64_t got = DosTimeLocal(DosDate(t), DosClock(t));
          if (Shown(got) != wall) ++skipped;
          if (got == want || (got < want && Shown(got) == wall && Shown(want) == wall)) continue;
          if (++mismatches <= 5) {
            ADD_FAILURE() << "wall " << wall << ": mktime " << want << ", read as " << got;
          }
        }
      }
      // The sweep went through wall times that the change to summer time skips.
      EXPECT_GT(skipped, 0);
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace murvex::archive
