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

#include <string>

#include "archive/byte_source.h"
#include "archive/walker.h"

namespace murvex::archive {

// Visits every entry of the tar in the file at path, read through the
// decompressor Codec (nullptr: a plain tar), in stream order, until the
// end-of-archive blocks or the end of the stream. A compressed stream is
// then read to its end, so that a damaged or missing end, or bytes after
// it, is the walk's error too. Errors: the system's open text (kOpen);
// "wrapping file reader: " and the decompressor's text on its stream header
// (kArchive); WalkTarStream's, or the decompressor's after the tar's end
// (kNext); visit's own (kVisit). Instantiated for nullptr and for each
// decompressor of decompressors.h.
template <SourceWrapper Codec>
WalkStatus WalkTar(const std::string& path, const Visitor& visit);

// The same over the stream src. Errors: its own ("tar: invalid header",
// "unexpected EOF", the source's) (kNext), or visit's (kVisit). Nothing is
// sized by a length the stream claims beyond a fixed bound for the records
// that are read into memory.
WalkStatus WalkTarStream(ByteSource& src, const Visitor& visit);

}  // namespace murvex::archive
