/*
 * Translates a Unix mode word into EntryMode flags, with the permission bits kept in place.
 */
#include "archive/entry.h"

namespace murvex::archive {

EntryMode ModeFromUnix(uint32_t mode) {
  EntryMode m = mode & kModePerm;
  if (mode & 0x800) m |= kModeSetuid;
  if (mode & 0x400) m |= kModeSetgid;
  if (mode & 0x200) m |= kModeSticky;
  // The type is a number, not a set of flags, so it is compared whole: 0x6000 contains the bit of
  // 0x4000, a directory.
  switch (mode & 0xF000) {
    case 0x1000:
      m |= kModeNamedPipe;
      break;
    case 0x2000:
      m |= kModeDevice | kModeCharDevice;
      break;
    case 0x4000:
      m |= kModeDir;
      break;
    case 0x6000:
      m |= kModeDevice;
      break;
    case 0xA000:
      m |= kModeSymlink;
      break;
    case 0xC000:
      m |= kModeSocket;
      break;
    default:
      break;  // 0x8000, a regular file, and unknown types: no flag
  }
  return m;
}

}  // namespace murvex::archive
