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

#include "archive/walker.h"

namespace murvex::archive {

// Visits every central-directory entry of the zip at path, in stored order.
// The whole directory is checked before the first visit. Errors: the
// system's open text (kOpen); its read text or "zip: not a valid zip file"
// for the directory (kArchive); "zip: not a valid zip file" or "zip:
// unsupported compression algorithm" for an entry's local header (kEntry,
// with the entry's stored name); visit's own (kVisit).
WalkStatus WalkZip(const std::string& path, const Visitor& visit);

}  // namespace murvex::archive
