#include "archive/dos_time.h"

#include <time.h>

namespace murvex::archive {
namespace {

struct tm DosTm(uint16_t date, uint16_t time) {
  struct tm t = {};
  t.tm_year = (date >> 9) + 80;
  t.tm_mon = ((date >> 5) & 0xF) - 1;
  t.tm_mday = date & 0x1F;
  t.tm_hour = time >> 11;
  t.tm_min = (time >> 5) & 0x3F;
  t.tm_sec = (time & 0x1F) * 2;
  return t;
}

// The local zone's offset east of UTC at instant t, and whether daylight
// saving is in force then.
struct Zone {
  int64_t offset = 0;
  bool dst = false;
};

Zone ZoneAt(int64_t t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm;
  if (localtime_r(&tt, &tm) == nullptr) return {};
  return {tm.tm_gmtoff, tm.tm_isdst > 0};
}

}  // namespace

int64_t DosTimeUtc(uint16_t date, uint16_t time) {
  struct tm t = DosTm(date, time);
  return timegm(&t);
}

// mktime would do, but it reads the zone afresh on every call (glibc stats
// /etc/localtime each time when TZ is unset): a system call per RAR entry.
// The zone is read once, and localtime_r, which keeps what it read, tells
// which instants show this wall time. Changes of offset are months apart,
// so the offsets in force a day before and a day after are the only ones
// that can apply.
int64_t DosTimeLocal(uint16_t date, uint16_t time) {
  static const bool zone_read = (tzset(), true);
  (void)zone_read;
  struct tm t = DosTm(date, time);
  const int64_t wall = timegm(&t);
  const Zone before = ZoneAt(wall - 86400), after = ZoneAt(wall + 86400);
  const int64_t early = wall - before.offset, late = wall - after.offset;
  const bool early_fits = ZoneAt(early).offset == before.offset;
  const bool late_fits = ZoneAt(late).offset == after.offset;
  // A wall time that happens twice (clocks put back) is its first instant.
  if (early_fits && late_fits) return early < late ? early : late;
  if (early_fits) return early;
  if (late_fits) return late;
  // A wall time skipped by a change (clocks put forward) is read with the
  // offset in force before it, so that it shows as much later as the change
  // skipped, as mktime does: unless only the other reading falls in daylight
  // saving time, which mktime prefers.
  const bool early_dst = ZoneAt(early).dst, late_dst = ZoneAt(late).dst;
  return late_dst && !early_dst ? late : early;
}

int64_t FileTimeToUnix(uint64_t filetime) {
  return static_cast<int64_t>(filetime / 10000000) - 11644473600;
}

}  // namespace murvex::archive
