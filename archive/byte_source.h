// A stream of bytes that a tar walker reads its headers from: the archive
// file itself, or one of the decompressors wrapped around it.
//
// A source owns what it wraps. Errors are texts in the source's own words
// ("unexpected EOF", "gzip: invalid checksum"); callers add context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "base/result.h"

namespace murvex::archive {

// A regular file that a source reads in order: its descriptor (the
// source's own), its size, and the offset of the next byte Read returns.
struct FileSpan {
  int fd;
  uint64_t size, offset;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The file under the stream, for a decoder that reads ahead of it; none
  // but for a regular file read directly.
  virtual std::optional<FileSpan> File() const { return std::nullopt; }

  // Reads up to n bytes (n > 0) into buf; 0 only at the end of the stream.
  virtual Result<size_t> Read(char* buf, size_t n) = 0;

  // Drops the next n bytes. Fewer left is the error "unexpected EOF". The
  // default reads them through; a file seeks.
  virtual Status Skip(uint64_t n);

  // Reads the rest of the stream and drops it, so that a decompressor meets
  // the end of its stream and checks it (a trailer, a checksum, bytes that
  // follow). Returns the first error.
  Status ReadToEnd();
};

// A decompressor's constructor: wraps the compressed stream.
using SourceWrapper = Result<std::unique_ptr<ByteSource>> (*)(std::unique_ptr<ByteSource>);

}  // namespace murvex::archive
