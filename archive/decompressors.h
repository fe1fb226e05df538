// One ByteSource per codec, each wrapping the compressed stream it is given
// and owning it. Concatenated streams (gzip members, bzip2 streams, xz
// streams, lz4 and zstd frames, snappy streams) are read one after another
// as a single stream. A stream that stops inside a member is the error
// "unexpected EOF"; damage is reported in the codec's own words, and so are
// bytes after the last stream that start none, but for the padding the
// format allows (xz's stream padding) or its tool takes silently (zero bytes
// after a gzip member). Every byte decoded before an error is returned by
// Read first; the error comes with the next call.
//
// gzip and xz look at their stream header at once: a bad one fails the
// wrapper itself ("gzip: invalid header", "xz: not an xz stream"). The
// others report any fault on their first read.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/byte_source.h"

namespace murvex::archive {

// gzip (RFC 1952), CRC-32 and length of each member checked, over ISA-L's
// inflate in a build that has it (option MURVEX_ISAL), else over zlib's;
// both read the same streams alike. A member with 32 MiB or more left of a
// regular file is inflated on as many threads as there are cores, up to 8
// (parallel_inflate.h), to the same bytes and verdict. The bytes inflated
// before a fault are handed on before the fault is reported.
Result<std::unique_ptr<ByteSource>> NewGzipSource(std::unique_ptr<ByteSource> in);
// The inflate that NewGzipSource uses, with its version: "ISA-L 2.30.0-5",
// "zlib 1.2.13".
const char* GzipInflateName();
// bzip2 over libbz2.
Result<std::unique_ptr<ByteSource>> NewBzip2Source(std::unique_ptr<ByteSource> in);
// xz over liblzma; a stream of several blocks is decoded on several threads.
// The decoder may take a quarter of physical memory, as
// `xz --memlimit-decompress=25%` allows; a stream whose headers ask for more
// (a dictionary of 1.5 GiB, say) is the error "xz: decoding needs more
// memory than the limit of N MiB", before that memory is taken.
Result<std::unique_ptr<ByteSource>> NewXzSource(std::unique_ptr<ByteSource> in);
// The same with a limit of memlimit bytes, for tests.
Result<std::unique_ptr<ByteSource>> NewXzSourceWithMemlimit(std::unique_ptr<ByteSource> in,
                                                            uint64_t memlimit);
// LZ4 frames over liblz4.
Result<std::unique_ptr<ByteSource>> NewLz4Source(std::unique_ptr<ByteSource> in);
// Zstandard frames over libzstd.
Result<std::unique_ptr<ByteSource>> NewZstdSource(std::unique_ptr<ByteSource> in);
// The snappy framing format over libsnappy's raw blocks: a stream identifier
// first, compressed and uncompressed chunks with their masked CRC-32C
// checked, padding and reserved skippable chunks skipped, reserved
// unskippable chunks refused.
Result<std::unique_ptr<ByteSource>> NewSnappySource(std::unique_ptr<ByteSource> in);

}  // namespace murvex::archive
