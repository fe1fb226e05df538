// One ByteSource per codec, each wrapping the compressed stream it is given
// and owning it. Concatenated streams (gzip members, bzip2 streams, xz
// streams, lz4 and zstd frames, snappy streams) are read one after another
// as a single stream. A stream that stops inside a member is the error
// "unexpected EOF"; damage is reported in the codec's own words.
//
// gzip and xz look at their stream header at once: a bad one fails the
// wrapper itself ("gzip: invalid header", "xz: not an xz stream"). The
// others report any fault on their first read.
#pragma once

#include <memory>

#include "archive/byte_source.h"

namespace murvex::archive {

// gzip (RFC 1952), CRC-32 and length of each member checked, over ISA-L's
// inflate in a build that has it (option MURVEX_ISAL), else over zlib's;
// both read the same streams alike. The bytes inflated before a fault are
// handed on before the fault is reported.
Result<std::unique_ptr<ByteSource>> NewGzipSource(std::unique_ptr<ByteSource> in);
// The inflate that NewGzipSource uses, with its version: "ISA-L 2.30.0-5",
// "zlib 1.2.13".
const char* GzipInflateName();
// bzip2 over libbz2.
Result<std::unique_ptr<ByteSource>> NewBzip2Source(std::unique_ptr<ByteSource> in);
// xz over liblzma; a stream of several blocks is decoded on several threads.
Result<std::unique_ptr<ByteSource>> NewXzSource(std::unique_ptr<ByteSource> in);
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
