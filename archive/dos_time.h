// MS-DOS date and time words (zip, RAR 4) as a calendar time.
#pragma once

#include <cstdint>

namespace murvex::archive {

// Seconds since the epoch of the MS-DOS date and time read as a UTC wall
// time; out-of-range fields carry over as a calendar would (month 0 is the
// December before).
int64_t DosTimeUtc(uint16_t date, uint16_t time);

// The same read as a wall time of the local zone, as mktime reads it
// (a wall time skipped by a change of offset is read with the offset before
// it), except that a wall time which happens twice is its first instant.
// The zone is read at the first call (tzset) and kept: a test that changes
// TZ afterwards calls tzset itself.
int64_t DosTimeLocal(uint16_t date, uint16_t time);

// Seconds since the epoch of a Windows FILETIME (100 ns since 1601), floored.
int64_t FileTimeToUnix(uint64_t filetime);

}  // namespace murvex::archive
