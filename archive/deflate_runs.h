// A deflate (RFC 1951) decoder of our own for decoding one stream on several
// threads: it starts at any block boundary, with the 32 KiB before it known
// or not, and stops at a block boundary that the caller picks. Where the
// window is unknown, a back-reference that reaches before the start writes a
// marker naming the window byte, which the caller resolves once the bytes
// before are decoded. It also finds where a block plausibly starts in the
// middle of a stream. Bit offsets count from the first bit of data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace murvex::archive {

// Some of a stream's bytes: data[0] is its byte first.
struct DeflateBits {
  const uint8_t* data;
  size_t size;
  uint64_t first = 0;
  // A run ends (kFull) at the first block boundary from this bit on; the
  // bytes past it are there for the block that crosses it.
  uint64_t soft_bit = UINT64_MAX;
};

// In a run with an unknown window: a symbol below 256 is that byte; one of
// kMarker or above is the window byte (symbol - kMarker), where window byte
// 32767 is the byte just before the run's start.
constexpr uint16_t kMarker = 0x8000;
constexpr size_t kWindow = 32768;

// Asked at each block boundary a run passes (not at its start): whether the
// run ends there.
class RunEnd {
 public:
  virtual ~RunEnd() = default;
  virtual bool EndsAt(uint64_t bit) = 0;
};

struct DeflateRun {
  enum End {
    kFinal,    // the stream's last block ended at end_bit
    kEndedAt,  // RunEnd said so at end_bit
    kFull,     // the output or input passed its soft limit at the boundary end_bit
    kBad,      // not deflate, past the bytes given or the hard limit, or stopped
  };
  End end = kBad;
  uint64_t end_bit = 0;  // at kBad: about where the data stopped making sense
  // Output with an unknown window: marked symbols first (head), then, from
  // the block boundary where the last 32 KiB of output hold no marker, plain
  // bytes in body. body[0, body_from) is the window (the last bytes of
  // head, or the known window), not output.
  std::unique_ptr<uint16_t[]> head;
  size_t head_len = 0;
  std::unique_ptr<uint8_t[]> body;
  size_t body_from = 0, body_len = 0;
};

struct RunLimits {
  size_t soft = 16 << 20;  // output after which the run ends at the next boundary
  size_t hard = 24 << 20;  // output at which it fails
};

// Decodes from start_bit, a block boundary. window (window_len bytes, at
// most kWindow) is the output before it, or null when unknown. stop, checked
// at block boundaries, makes the run kBad at once. The buffers of spare, a
// run made with the same limits, are used again (fresh pages fault in).
DeflateRun RunDeflate(DeflateBits in, uint64_t start_bit, const uint8_t* window,
                      size_t window_len, RunEnd& end, const RunLimits& limits,
                      const std::atomic<bool>* stop, DeflateRun spare = {});

// The first bit in [from, to) where a non-final block with dynamic Huffman
// codes plausibly starts: its header is sound, and it and the next block
// decode (with an unknown window) to their end, and a sound block header
// follows. to when none.
uint64_t FindBlockStart(DeflateBits in, uint64_t from, uint64_t to);

}  // namespace murvex::archive
