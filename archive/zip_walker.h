// Walks a zip file's central directory entry by entry, reading no entry
// data: the end-of-central-directory record (found behind an archive
// comment, ZIP64 records followed), the central directory, and for each
// entry its local header, which must be sound and name a compression method
// the program could decode (stored, deflate, bzip2, zstd, xz).
//
// Modes follow the host system recorded in each entry; times come from an
// extended-timestamp, NTFS or Unix extra field, else from the MS-DOS time
// read as a UTC wall time, and are shown in UTC.
#pragma once

#include <string>

#include "archive/entry.h"

namespace murvex::archive {

// Where a zip walk failed: the directory as a whole, or one entry's local
// header (its stored name is in failed_entry).
struct ZipFailure {
  std::string failed_entry;  // empty: the file or its directory
};

// Visits every central-directory entry of the zip at path, in stored order.
// The whole directory is checked before the first visit. Errors: the
// system's open or read text, "zip: not a valid zip file", "zip:
// unsupported compression algorithm", or visit's own; where is filled in
// when the walk fails outside visit.
Status WalkZip(const std::string& path, const Visitor& visit, ZipFailure& where);

}  // namespace murvex::archive
