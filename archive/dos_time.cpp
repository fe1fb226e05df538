#include "archive/dos_time.h"

#include <ctime>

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

}  // namespace

int64_t DosTimeUtc(uint16_t date, uint16_t time) {
  struct tm t = DosTm(date, time);
  return timegm(&t);
}

int64_t DosTimeLocal(uint16_t date, uint16_t time) {
  struct tm t = DosTm(date, time);
  t.tm_isdst = -1;
  return mktime(&t);
}

int64_t FileTimeToUnix(uint64_t filetime) {
  return static_cast<int64_t>(filetime / 10000000) - 11644473600;
}

}  // namespace murvex::archive
