// Walks a tar stream (ustar, pax, GNU and old v7 headers) entry by entry,
// reading headers only: entry data is skipped, by seeking where the source
// can, else by reading through.
//
// Records that describe the next entry (pax extended headers, GNU long names
// and long links, GNU sparse extension blocks) are applied to it and not
// reported; a pax global header is reported as an entry of its own with no
// mode, size 0 and the zero time. Times are shown in the local zone; sizes
// are the header's (or pax record's) as stored, but for a sparse file,
// which lists with its whole size.
#pragma once

#include "archive/byte_source.h"
#include "archive/entry.h"

namespace murvex::archive {

// Visits every entry of the tar read from src, in stream order, until the
// end-of-archive blocks or the end of the stream. Stops at the first error,
// its own ("tar: invalid header", "unexpected EOF", the source's) or
// visit's, and returns it. Nothing is sized by a length the stream claims
// beyond a fixed bound for the records that are read into memory.
Status WalkTar(ByteSource& src, const Visitor& visit);

}  // namespace murvex::archive
