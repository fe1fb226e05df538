// One deflate stream decoded on several threads, handed on in order.
//
// The compressed bytes are cut in chunks. A worker finds where a block
// plausibly starts in its chunk (deflate_runs.h) and decodes from there with
// an unknown window to a block boundary where a later chunk's decode starts.
// The reader takes a chunk only where it starts at the very bit the bytes
// before it ended: the window those left resolves the chunk's markers. Where
// no chunk starts there (a guess that was wrong, a chunk of stored or fixed
// blocks, one that failed or grew past its limit), the reader decodes on
// itself with the window known, until it meets a chunk's start again. What
// even that cannot decode (a damaged or cut stream) is left to the serial
// inflate from the last bit decoded, which then reports it as it would
// have from the start.
//
// Memory: as many chunks as threads are in flight (being decoded, or
// decoded ahead of the reader), each holding at most RunLimits' output
// (two bytes a symbol while its markers are unresolved) and its compressed
// bytes; workers stop at the next block boundary when the decoder is
// destroyed.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/deflate_runs.h"

namespace murvex::archive {

// What the reader took its output from, counted for tests.
struct ParallelStats {
  size_t chunks = 0;       // chunks decoded by the workers
  size_t reader_runs = 0;  // stretches the reader decoded itself
  size_t serial = 0;       // hand-overs to the serial inflate
};

struct ParallelSettings {
  // Streams with less than this left in the file are inflated serially.
  uint64_t min_size = uint64_t{32} << 20;
  size_t chunk = size_t{2} << 20;  // compressed bytes per chunk
  unsigned threads = 0;            // 0: the cores, at most 8
  RunLimits limits;                // per chunk
  ParallelStats* stats = nullptr;  // counted into where given
};

class ParallelInflate {
 public:
  // The stream starts at offset in the file fd (left open by the caller
  // while this lives), size bytes before the file's end; it is read with
  // pread, as it stands when read.
  ParallelInflate(int fd, uint64_t offset, uint64_t size, const ParallelSettings& settings);
  ~ParallelInflate();
  ParallelInflate(const ParallelInflate&) = delete;
  ParallelInflate& operator=(const ParallelInflate&) = delete;

  // Whether any worker runs; without one it must not be read.
  bool ok() const { return !threads_.empty(); }

  enum State {
    kMore,    // more to come
    kEnd,     // the stream ended at end_bit(), all of it handed on
    kSerial,  // decode the rest serially from end_bit() with window()
  };
  // Writes up to n bytes of output to out; *produced says how many. kEnd
  // and kSerial come with the last bytes before them.
  State Read(uint8_t* out, size_t n, size_t* produced);

  uint64_t end_bit() const { return pos_; }
  // The (at most 32 KiB) output before end_bit().
  const uint8_t* window() const { return window_.data(); }
  size_t window_len() const { return window_.size(); }

 private:
  struct Chunk;
  class Ends;

  static constexpr uint64_t kNone = UINT64_MAX, kUnknown = UINT64_MAX - 1;
  uint64_t ChunkBit(size_t k) const { return uint64_t{k} * settings_.chunk * 8; }
  // Bytes from a chunk's first in which its start is looked for.
  uint64_t SearchSpan() const { return std::min<uint64_t>(settings_.chunk, 256 << 10); }
  uint64_t Start(size_t k);  // chunk k's start bit, found once; kNone when none
  // The first plausible block start in chunk k from bit from on.
  uint64_t Search(size_t k, uint64_t from) const;
  void Work();
  std::unique_ptr<Chunk> Decode(size_t k);
  std::unique_ptr<Chunk> Wait(size_t k);
  // Takes the next piece of output from pos_; false when only the serial
  // inflate can go on.
  bool NextPiece();
  bool Resolve(Chunk& c);
  void Take(std::unique_ptr<Chunk> c);
  void Advance(size_t k);
  // The buffers of a run done with, for the next; one when there is any.
  void Recycle(std::unique_ptr<Chunk> c);
  DeflateRun Spare();

  // The stream's bytes [from, from + len), as far as the file has them,
  // read into buf.
  DeflateBits Load(uint64_t from, uint64_t len, std::vector<uint8_t>& buf) const;

  const int fd_;
  const uint64_t offset_, size_;
  const ParallelSettings settings_;
  const size_t chunks_;
  const size_t ahead_;  // chunks in flight past the reader's
  const uint64_t end_;  // bits to the file's end

  std::mutex mu_;
  std::condition_variable work_cv_, done_cv_;
  std::vector<uint64_t> starts_;               // per chunk; kUnknown until found
  std::vector<std::unique_ptr<Chunk>> done_;   // per chunk, until taken
  size_t next_task_ = 0;                       // the next chunk a worker takes
  std::atomic<size_t> wanted_{0};              // chunks below this are not needed
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
  std::vector<DeflateRun> spares_;  // at most one per thread

  // The reader's side.
  size_t k_ = 0;      // the next chunk the reader looks at
  uint64_t pos_ = 0;  // the bit up to which the output is handed on or held in piece_
  std::vector<uint8_t> window_;
  std::unique_ptr<Chunk> piece_;
  const uint8_t* span_[2] = {};  // what is left of piece_ to hand on
  size_t span_len_[2] = {};
  bool piece_final_ = false;
  bool serial_ = false;
};

}  // namespace murvex::archive
