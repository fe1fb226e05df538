// What an archive walker reports for one entry, and the walk callback.
//
// The walkers read headers only, never entry data; they know nothing of how
// a listing is printed. An entry's time is an instant (seconds since the Unix
// epoch) together with the zone it is meant to be shown in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/result.h"

namespace murvex::archive {

// EntryMode: thirteen flags from the top bit down, the nine permission bits
// at the bottom in the usual octal layout.
using EntryMode = uint32_t;
inline constexpr EntryMode kModeDir = 1u << 31;         // d
inline constexpr EntryMode kModeAppend = 1u << 30;      // a
inline constexpr EntryMode kModeExclusive = 1u << 29;   // l
inline constexpr EntryMode kModeTemporary = 1u << 28;   // T
inline constexpr EntryMode kModeSymlink = 1u << 27;     // L
inline constexpr EntryMode kModeDevice = 1u << 26;      // D
inline constexpr EntryMode kModeNamedPipe = 1u << 25;   // p
inline constexpr EntryMode kModeSocket = 1u << 24;      // S
inline constexpr EntryMode kModeSetuid = 1u << 23;      // u
inline constexpr EntryMode kModeSetgid = 1u << 22;      // g
inline constexpr EntryMode kModeCharDevice = 1u << 21;  // c
inline constexpr EntryMode kModeSticky = 1u << 20;      // t
inline constexpr EntryMode kModeIrregular = 1u << 19;   // ?
inline constexpr EntryMode kModePerm = 0777;

// The zone an entry's time is shown in.
enum class TimeZone { kUtc, kLocal };

struct Entry {
  std::string name;  // full name inside the archive, as stored ('/' separated)
  EntryMode mode = 0;
  int64_t size = 0;   // uncompressed bytes; -1 when the archive does not know
  int64_t mtime = 0;  // seconds since 1970-01-01 00:00 UTC
  TimeZone zone = TimeZone::kUtc;
};

// Called once per entry, in archive order. A failure stops the walk and is
// returned by it unchanged.
using Visitor = std::function<Status(const Entry&)>;

// The instant of year 1, January 1, 00:00 UTC: the time of entries that
// carry none.
inline constexpr int64_t kZeroTime = -62135596800;

// Unix mode word (S_IFMT type bits, set-ID and sticky bits, permissions) to
// EntryMode; shared by the zip and tar walkers.
EntryMode ModeFromUnix(uint32_t mode);

}  // namespace murvex::archive
