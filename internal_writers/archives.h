// The archive lister: for zip, tar (plain or compressed with gzip, bzip2, xz,
// lz4, the snappy framing format or zstd) and RAR, a table of the entries
// (permissions, size, modification time, name) and their count; for another
// compressed file, one line naming its type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/entry.h"
#include "internal_writers/map.h"

namespace murvex {

// Captures mime_type and file_path and returns the writer; never fails and
// touches no file. The writer picks the kind of archive (archive_kinds.h)
// by the whole MIME type (for a compressed type only when the path
// contains ".tar."), walks the archive, and writes the table after the
// walk, whether it ended or stopped at an error: the heading, the
// separator, the rows gathered, "total N"; then it returns the walk's
// error, in context by the stage that failed ("opening zip reader: ...",
// "opening <entry>: ...", "opening archive file: ...", "opening archive:
// ...", "opening next file: ..."). A compressed tar's stream is read to
// its end after the tar's last entry, so that a damaged or missing end, or
// bytes after it, is the walk's error too. Without a reader it writes
// "<mime_type> compressed file\n" and succeeds. Entry names are printed
// with terminal control characters as "?". magic_db is not used.
//
// The rows are held, packed, until the walk ends; past kListingBudget bytes
// of them only the widths and the count are, and the archive is walked a
// second time to write the rows, the same bytes. That walk writes at most
// the rows the first counted; if it ends before them, or meets other
// entries, the table ends with the rows it gave and "total" counts those,
// and the error is its own or "the archive changed while it was being
// listed".
Result<PreviewWriter> NewArchiveLister(std::string_view magic_db, std::string_view mime_type,
                                       std::string_view file_path);

// The rows of some 400,000 entries: beside the xz decoder's threads (up to
// 60 MB) a listing of millions of entries stays under 100 MB.
inline constexpr size_t kListingBudget = size_t{16} << 20;
// The same with a budget of budget bytes, for tests.
Result<PreviewWriter> NewArchiveListerWithBudget(std::string_view magic_db,
                                                 std::string_view mime_type,
                                                 std::string_view file_path, size_t budget);

// The column texts of one entry; exposed for tests.
// Flags' letters in front ('-' when none), then the nine permission letters.
std::string ModeString(archive::EntryMode mode);
// Units of 1000 with one decimal below 10 ("1.2 kB", "10 kB", "9 B");
// "-" for a size the archive does not know (negative).
std::string SizeText(int64_t size);
// "YYYY-MM-DD HH:MM" in the entry's zone, seconds dropped; "-" for a time
// whose year the calendar cannot hold.
std::string TimeText(int64_t mtime, archive::TimeZone zone);

}  // namespace murvex
