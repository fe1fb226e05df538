// Raw deflate (RFC 1951), one stream at a time, behind one interface, so
// that the gzip reader's member framing (gzip_source.cpp) is written once
// for both inflates a build can have: ISA-L's igzip where the build found it
// (about 1.5 times zlib's speed), and zlib's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/byte_source.h"
#include "archive/parallel_inflate.h"

namespace murvex::archive {

struct InflateStep {
  enum State {
    kMore,     // wants more input, or more room for output
    kEnd,      // the stream's last block has ended
    kCorrupt,  // the data is not deflate
    kNoMemory,
  };
  size_t consumed = 0;  // input used up
  size_t produced = 0;  // output written, valid whatever the state
  State state = kMore;
  // At kEnd: bytes past the stream's end that the inflate had read ahead,
  // from this call's input or an earlier one's; they go back to the input.
  uint8_t unread[8] = {};
  size_t unread_len = 0;
};

class Inflater {
 public:
  virtual ~Inflater() = default;
  // Forgets the stream so far: the next call starts a new one.
  virtual void Reset() = 0;
  // Starts a new stream inside another, at a block boundary: the output
  // before is window (at most 32 KiB), and the next bits are the low nbits
  // (fewer than 8) of bits, then the next input.
  virtual void Resume(const uint8_t* window, size_t window_len, uint8_t bits, unsigned nbits) = 0;
  // Decodes from in into out (both lengths at most 2^32 - 1). A call with
  // input left and room for output makes progress or reports a state other
  // than kMore.
  virtual InflateStep Inflate(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) = 0;
};

// zlib's raw inflate with a 32 KiB window; null when out of memory.
std::unique_ptr<Inflater> NewZlibInflater();
#ifdef MURVEX_ISAL
// ISA-L's raw inflate with a 32 KiB window; null when out of memory.
std::unique_ptr<Inflater> NewIsalInflater();
#endif

// gzip (RFC 1952) over the given inflate; NewGzipSource is this with the
// fastest inflate of the build and the default settings. A member with
// parallel.min_size bytes or more left in a regular file is inflated on
// several threads (parallel_inflate.h), going back to the given inflate
// where that cannot go on.
Result<std::unique_ptr<ByteSource>> NewGzipSourceWith(std::unique_ptr<ByteSource> in,
                                                      std::unique_ptr<Inflater> inflate,
                                                      const ParallelSettings& parallel = {});

}  // namespace murvex::archive
