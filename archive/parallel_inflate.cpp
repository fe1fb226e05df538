#include "archive/parallel_inflate.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace murvex::archive {

struct ParallelInflate::Chunk {
  uint64_t start = kNone;
  DeflateRun run;
  size_t joined = 0;              // at kEndedAt: the chunk whose start the run met
  const uint8_t* resolved = nullptr;  // run.head as bytes, once resolved
};

// Ends a run at the first block boundary where a chunk from k on starts;
// a chunk whose start the run passed, or that has none, is skipped.
class ParallelInflate::Ends final : public RunEnd {
 public:
  Ends(ParallelInflate& p, size_t k) : p_(p), k_(k) {}
  bool EndsAt(uint64_t bit) override {
    while (k_ < p_.chunks_ && bit >= p_.ChunkBit(k_)) {
      const uint64_t s = p_.Start(k_);
      if (s == kNone || s < bit) {
        ++k_;
        continue;
      }
      return s == bit;
    }
    return false;
  }
  size_t k() const { return k_; }
  void From(size_t k) { k_ = k; }

 private:
  ParallelInflate& p_;
  size_t k_;
};

namespace {

// Compressed bytes read past where a run is to end, for the block that
// crosses it: deflate's blocks are far shorter.
constexpr uint64_t kMargin = 512 << 10;

unsigned ThreadCount(const ParallelSettings& settings) {
  if (settings.threads != 0) return settings.threads;
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

}  // namespace

ParallelInflate::ParallelInflate(int fd, uint64_t offset, uint64_t size,
                                 const ParallelSettings& settings)
    : fd_(fd),
      offset_(offset),
      size_(size),
      settings_(settings),
      chunks_(std::max<size_t>(1, (size + settings.chunk - 1) / settings.chunk)),
      ahead_(ThreadCount(settings)),
      end_(size * 8),
      starts_(chunks_, kUnknown),
      done_(chunks_) {
  const unsigned n = ThreadCount(settings);
  starts_[0] = 0;
  threads_.reserve(n);
  try {
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // As many as the system gives; none, and the caller inflates serially.
  }
}

ParallelInflate::~ParallelInflate() {
  {
    std::lock_guard<std::mutex> l(mu_);
    stop_ = true;
  }
  work_cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

DeflateBits ParallelInflate::Load(uint64_t from, uint64_t len, std::vector<uint8_t>& buf) const {
  len = std::min(len, size_ - std::min(size_, from));
  if (buf.size() < len) {
    try {
      buf.resize(len);
    } catch (const std::bad_alloc&) {
      return {nullptr, 0, from};  // nothing to decode: the serial inflate goes on
    }
  }
  size_t got = 0;
  while (got < len) {
    const ssize_t n = pread(fd_, buf.data() + got, len - got, offset_ + from + got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the serial inflate reports what the file does then
    got += static_cast<size_t>(n);
  }
  return {buf.data(), got, from};
}

namespace {

// Each thread's input, kept from run to run (a search may come inside a
// run, in RunEnd).
thread_local std::vector<uint8_t> run_input, search_input;

// The window of a stream's start: known, and empty.
const uint8_t kNoWindow = 0;

}  // namespace

uint64_t ParallelInflate::Start(size_t k) {
  {
    std::lock_guard<std::mutex> l(mu_);
    if (starts_[k] != kUnknown) return starts_[k];
  }
  const uint64_t s = Search(k, ChunkBit(k));
  std::lock_guard<std::mutex> l(mu_);
  starts_[k] = s;
  return s;
}

uint64_t ParallelInflate::Search(size_t k, uint64_t from) const {
  // A block starts within a few hundred KiB wherever deflate codes with
  // Huffman codes; past that the chunk is taken as stored data.
  const uint64_t to = std::min({from + SearchSpan() * 8, ChunkBit(k + 1), end_});
  if (from >= to) return kNone;
  const uint64_t s =
      FindBlockStart(Load(from / 8, SearchSpan() + kMargin, search_input), from, to);
  return s >= to ? kNone : s;
}

void ParallelInflate::Work() {
  for (;;) {
    size_t k;
    {
      std::unique_lock<std::mutex> l(mu_);
      work_cv_.wait(l, [&] {
        return stop_ || (next_task_ < chunks_ && next_task_ < wanted_ + ahead_);
      });
      if (stop_) return;
      k = next_task_++;
    }
    std::unique_ptr<Chunk> c =
        k < wanted_.load(std::memory_order_relaxed) ? std::make_unique<Chunk>() : Decode(k);
    {
      std::lock_guard<std::mutex> l(mu_);
      // One the reader has gone past is dropped (outside the lock).
      if (k >= wanted_.load(std::memory_order_relaxed)) std::swap(done_[k], c);
    }
    done_cv_.notify_all();
    Recycle(std::move(c));
  }
}

std::unique_ptr<ParallelInflate::Chunk> ParallelInflate::Decode(size_t k) {
  auto c = std::make_unique<Chunk>();
  c->start = Start(k);
  if (c->start == kNone) return c;
  Ends ends(*this, k + 1);
  // The run is to end where the next chunk starts, found near its first
  // bit; what it needs past that is a margin.
  const uint64_t soft = ChunkBit(k + 1) + (SearchSpan() + kMargin / 4) * 8;
  DeflateBits in = Load(c->start / 8, soft / 8 - c->start / 8 + kMargin, run_input);
  in.soft_bit = soft;
  // The stream's first chunk knows its window: there is none.
  c->run = RunDeflate(in, c->start, k == 0 ? &kNoWindow : nullptr, 0, ends, settings_.limits,
                      &stop_, Spare());
  // A start in stored data that is deflate itself (a .gz in a tarball)
  // decodes well up to where that data ends: the chunk starts past it.
  for (int tries = 0; k != 0 && c->run.end == DeflateRun::kBad && tries < 3; ++tries) {
    const uint64_t failed = c->start;
    const uint64_t past = std::max(failed + 1, c->run.end_bit - std::min<uint64_t>(
                                                                    c->run.end_bit, 64 << 13));
    c->start = Search(k, past);
    {
      std::lock_guard<std::mutex> l(mu_);
      if (starts_[k] == failed) starts_[k] = c->start;
    }
    if (c->start == kNone || stop_) break;
    ends.From(k + 1);
    in = Load(c->start / 8, soft / 8 - c->start / 8 + kMargin, run_input);
    in.soft_bit = soft;
    c->run = RunDeflate(in, c->start, nullptr, 0, ends, settings_.limits, &stop_,
                        std::move(c->run));
  }
  c->joined = ends.k();
  return c;
}

std::unique_ptr<ParallelInflate::Chunk> ParallelInflate::Wait(size_t k) {
  std::unique_lock<std::mutex> l(mu_);
  done_cv_.wait(l, [&] { return done_[k] != nullptr; });
  return std::move(done_[k]);
}

void ParallelInflate::Advance(size_t k) {
  std::vector<std::unique_ptr<Chunk>> dropped;
  {
    std::lock_guard<std::mutex> l(mu_);
    for (size_t j = k_; j < std::min(k, chunks_); ++j) dropped.push_back(std::move(done_[j]));
    k_ = k;
    wanted_ = k;
  }
  work_cv_.notify_all();
  for (std::unique_ptr<Chunk>& c : dropped) Recycle(std::move(c));
}

void ParallelInflate::Recycle(std::unique_ptr<Chunk> c) {
  if (c == nullptr) return;
  // Buffers keep the pages they touched: those of a large run go back to
  // the system.
  constexpr size_t kKept = 4 << 20;
  if (c->run.head_len > kKept / 2 || c->run.body_len > kKept) return;
  std::lock_guard<std::mutex> l(mu_);
  if (spares_.size() < threads_.size()) spares_.push_back(std::move(c->run));
}

DeflateRun ParallelInflate::Spare() {
  std::lock_guard<std::mutex> l(mu_);
  if (spares_.empty()) return {};
  DeflateRun r = std::move(spares_.back());
  spares_.pop_back();
  return r;
}

bool ParallelInflate::Resolve(Chunk& c) {
  DeflateRun& r = c.run;
  // Into the bytes of the head itself: byte i is written after symbol i,
  // which holds bytes 2i and 2i + 1, is read.
  uint8_t* const out = reinterpret_cast<uint8_t*>(r.head.get());
  const size_t missing = kWindow - window_.size();
  for (size_t i = 0; i < r.head_len; ++i) {
    const uint16_t v = r.head[i];
    if (v < 256) {
      out[i] = static_cast<uint8_t>(v);
      continue;
    }
    const size_t at = v - kMarker;
    if (at < missing) return false;  // a reference to before the stream's start
    out[i] = window_[at - missing];
  }
  c.resolved = r.head_len != 0 ? out : nullptr;
  return true;
}

void ParallelInflate::Take(std::unique_ptr<Chunk> c) {
  span_[0] = c->resolved;
  span_len_[0] = c->resolved != nullptr ? c->run.head_len : 0;
  span_[1] = c->run.body.get() + c->run.body_from;
  span_len_[1] = c->run.body_len - c->run.body_from;
  // The window at the piece's end: the last 32 KiB of the old one and the
  // piece's output.
  std::vector<uint8_t> w;
  w.reserve(kWindow);
  size_t need = kWindow;
  const uint8_t* parts[3] = {window_.data(), span_[0], span_[1]};
  const size_t lens[3] = {window_.size(), span_len_[0], span_len_[1]};
  size_t take[3] = {};
  for (int i = 2; i >= 0 && need > 0; --i) {
    take[i] = std::min(need, lens[i]);
    need -= take[i];
  }
  for (int i = 0; i < 3; ++i) w.insert(w.end(), parts[i] + lens[i] - take[i], parts[i] + lens[i]);
  window_ = std::move(w);
  pos_ = c->run.end_bit;
  piece_final_ = c->run.end == DeflateRun::kFinal;
  piece_ = std::move(c);
}

bool ParallelInflate::NextPiece() {
  for (;;) {
    if (k_ < chunks_) {
      std::unique_ptr<Chunk> c = Wait(k_);
      if (c->start == kNone || c->start < pos_) {
        Recycle(std::move(c));
        Advance(k_ + 1);
        continue;
      }
      if (c->start == pos_ && c->run.end != DeflateRun::kBad && Resolve(*c)) {
        const size_t next = c->run.end == DeflateRun::kEndedAt ? c->joined : k_ + 1;
        if (settings_.stats != nullptr) ++settings_.stats->chunks;
        Take(std::move(c));
        Advance(next);
        return true;
      }
      if (c->start > pos_) {
        // Not reached yet: the reader decodes up to it, or past it.
        std::lock_guard<std::mutex> l(mu_);
        done_[k_] = std::move(c);
      } else {
        Recycle(std::move(c));
        Advance(k_ + 1);  // it starts here but failed
      }
    }
    // No chunk starts here: decode on from the bytes known.
    Ends ends(*this, k_);
    auto c = std::make_unique<Chunk>();
    c->start = pos_;
    DeflateBits in = Load(pos_ / 8, settings_.chunk + kMargin, run_input);
    in.soft_bit = pos_ + uint64_t{settings_.chunk} * 8;
    // (An empty vector's data() may be null, which would say unknown.)
    c->run = RunDeflate(in, pos_, window_.empty() ? &kNoWindow : window_.data(), window_.size(),
                        ends, settings_.limits,
                        &stop_, Spare());
    if (c->run.end == DeflateRun::kBad) {
      if (settings_.stats != nullptr) ++settings_.stats->serial;
      return false;
    }
    if (settings_.stats != nullptr) ++settings_.stats->reader_runs;
    const bool joined = c->run.end == DeflateRun::kEndedAt;
    const size_t next = ends.k();
    Take(std::move(c));
    if (joined) Advance(next);
    return true;
  }
}

ParallelInflate::State ParallelInflate::Read(uint8_t* out, size_t n, size_t* produced) {
  *produced = 0;
  for (;;) {
    int s = span_len_[0] != 0 ? 0 : 1;
    if (span_len_[s] == 0) {
      if (piece_final_ || serial_) {
        piece_.reset();
        return piece_final_ ? kEnd : kSerial;
      }
      Recycle(std::move(piece_));
      if (!NextPiece()) serial_ = true;
      continue;
    }
    if (*produced == n) return kMore;
    const size_t m = std::min(n - *produced, span_len_[s]);
    std::memcpy(out + *produced, span_[s], m);
    span_[s] += m;
    span_len_[s] -= m;
    *produced += m;
  }
}

}  // namespace murvex::archive
