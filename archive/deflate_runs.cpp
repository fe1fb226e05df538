#include "archive/deflate_runs.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace murvex::archive {
namespace {

constexpr unsigned kFastBits = 10;
constexpr uint64_t kFastMask = (1u << kFastBits) - 1;
// Room past the limit: a match of 258 written 8 bytes at a time.
constexpr size_t kSlack = 258 + 16;

const uint16_t kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: codes of up to kFastBits bits from one table
// look-up of the next bits, longer ones bit by bit.
struct Huffman {
  uint16_t fast[1u << kFastBits];  // (length << 9) | symbol; 0: longer, or no code
  uint16_t count[16];
  uint16_t symbol[288];

  // The code of n lengths. Fails when over-subscribed, or incomplete but for
  // the single code of one bit that zlib and ISA-L take (never for the
  // code-length code, nor when complete is asked).
  bool Build(const uint8_t* len, int n, bool complete) {
    std::memset(count, 0, sizeof count);
    for (int s = 0; s < n; ++s) ++count[len[s]];
    count[0] = 0;
    int left = 1, max = 0;
    for (int l = 1; l < 16; ++l) {
      left = (left << 1) - count[l];
      if (left < 0) return false;
      if (count[l] != 0) max = l;
    }
    if (left > 0 && max != 0 && (complete || max != 1)) return false;
    uint16_t offs[16], next[16];
    offs[1] = 0;
    next[1] = 0;
    for (int l = 1; l < 15; ++l) {
      offs[l + 1] = offs[l] + count[l];
      next[l + 1] = static_cast<uint16_t>((next[l] + count[l]) << 1);
    }
    std::memset(fast, 0, sizeof fast);
    for (int s = 0; s < n; ++s) {
      const unsigned l = len[s];
      if (l == 0) continue;
      symbol[offs[l]++] = static_cast<uint16_t>(s);
      const unsigned code = next[l]++;
      if (l > kFastBits) continue;
      unsigned rev = 0;
      for (unsigned i = 0; i < l; ++i) rev |= ((code >> i) & 1) << (l - 1 - i);
      for (unsigned r = rev; r < (1u << kFastBits); r += 1u << l)
        fast[r] = static_cast<uint16_t>((l << 9) | s);
    }
    return true;
  }

  // The symbol the bits b start with and its length, bit by bit; -1 when
  // they start no code.
  int Slow(uint64_t b, unsigned* length) const {
    int code = 0, first = 0, index = 0;
    for (unsigned l = 1; l < 16; ++l) {
      code |= static_cast<int>(b & 1);
      b >>= 1;
      const int n = count[l];
      if (code - n < first) {
        *length = l;
        return symbol[index + (code - first)];
      }
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return -1;
  }
};

// Bits in, least significant first, with at least 56 of them buffered
// after Refill; past the end of the input it reads zeros and tells so.
class Reader {
 public:
  Reader(DeflateBits in, uint64_t bit) : p_(in.data), size_(in.size), first_(in.first) {
    Seek(bit);
  }

  // bit: at least first * 8.
  void Seek(uint64_t bit) {
    bit -= first_ * 8;
    next_ = static_cast<size_t>(bit / 8);
    buf_ = 0;
    cnt_ = 0;
    Refill();
    Drop(bit % 8);
  }
  void Refill() {
    if (next_ + 8 <= size_) {
      uint64_t w;
      std::memcpy(&w, p_ + next_, 8);
      buf_ |= w << cnt_;
      next_ += (63 - cnt_) >> 3;
      cnt_ |= 56;
      return;
    }
    while (cnt_ <= 56) {
      buf_ |= uint64_t{next_ < size_ ? p_[next_] : uint8_t{0}} << cnt_;
      ++next_;
      cnt_ += 8;
    }
  }
  uint64_t Peek() const { return buf_; }
  void Drop(unsigned n) {
    buf_ >>= n;
    cnt_ -= n;
  }
  uint32_t Bits(unsigned n) {
    const uint32_t v = static_cast<uint32_t>(buf_ & ((uint64_t{1} << n) - 1));
    Drop(n);
    return v;
  }
  uint64_t Pos() const { return (first_ + next_) * 8 - cnt_; }
  bool NearEnd() const { return next_ + 8 > size_; }
  bool Over() const { return Pos() > (first_ + size_) * 8; }
  // The bytes from the stream's byte at on, and how many there are.
  const uint8_t* At(uint64_t at) const { return p_ + (at - first_); }
  uint64_t Left(uint64_t at) const { return first_ + size_ - at; }

 private:
  const uint8_t* p_;
  size_t size_;
  uint64_t first_;
  size_t next_ = 0;
  uint64_t buf_ = 0;
  unsigned cnt_ = 0;
};

inline int Decode(Reader& r, const Huffman& h) {
  const uint16_t e = h.fast[r.Peek() & kFastMask];
  if (e != 0) {
    r.Drop(e >> 9);
    return e & 511;
  }
  unsigned len;
  const int s = h.Slow(r.Peek(), &len);
  if (s >= 0) r.Drop(len);
  return s;
}

const Huffman* FixedCodes() {
  static const Huffman* codes = [] {
    static Huffman h[2];
    uint8_t len[288];
    std::fill(len, len + 144, 8);
    std::fill(len + 144, len + 256, 9);
    std::fill(len + 256, len + 280, 7);
    std::fill(len + 280, len + 288, 8);
    h[0].Build(len, 288, true);
    std::fill(len, len + 32, 5);
    h[1].Build(len, 32, true);
    return h;
  }();
  return codes;
}

// The code lengths of a dynamic block, after its three header bits, into
// lit and dist. complete: also refuse the incomplete codes deflate allows.
bool ReadDynamic(Reader& r, Huffman& lit, Huffman& dist, bool complete) {
  r.Refill();
  const int nlen = static_cast<int>(r.Bits(5)) + 257;
  const int ndist = static_cast<int>(r.Bits(5)) + 1;
  const int ncode = static_cast<int>(r.Bits(4)) + 4;
  if (nlen > 286 || ndist > 30) return false;
  uint8_t lens[320] = {};
  for (int i = 0; i < ncode; ++i) {
    if (i == 10) r.Refill();
    lens[kLengthOrder[i]] = static_cast<uint8_t>(r.Bits(3));
  }
  Huffman& codes = lit;  // lit is built only after the lengths are read
  if (!codes.Build(lens, 19, true)) return false;
  std::memset(lens, 0, 19);
  for (int i = 0; i < nlen + ndist;) {
    r.Refill();
    const int s = Decode(r, codes);
    if (s < 0) return false;
    if (s < 16) {
      lens[i++] = static_cast<uint8_t>(s);
      continue;
    }
    uint8_t value = 0;
    int repeat;
    if (s == 16) {
      if (i == 0) return false;
      value = lens[i - 1];
      repeat = 3 + static_cast<int>(r.Bits(2));
    } else if (s == 17) {
      repeat = 3 + static_cast<int>(r.Bits(3));
    } else {
      repeat = 11 + static_cast<int>(r.Bits(7));
    }
    if (i + repeat > nlen + ndist) return false;
    std::fill(lens + i, lens + i + repeat, value);
    i += repeat;
  }
  if (lens[256] == 0) return false;
  return lit.Build(lens, nlen, complete) && dist.Build(lens + nlen, ndist, complete);
}

enum class Block { kOk, kBad, kFull };

// The output of a run so far: symbols of type T at buf[0, pos), where pos
// may reach cap. Marked (T = uint16_t): references up to kWindow before
// buf[0] write markers. Plain: references stay inside buf, which starts with
// the window.
template <typename T>
struct Out {
  T* buf;
  size_t pos, cap;
};

template <typename T>
inline bool Copy(Out<T>& o, size_t dist, size_t len) {
  T* d = o.buf + o.pos;
  if constexpr (sizeof(T) == 1) {
    if (dist > o.pos) return false;
    const T* s = d - dist;
    if (dist >= 8) {
      for (size_t i = 0; i < len; i += 8) std::memcpy(d + i, s + i, 8);
    } else {
      for (size_t i = 0; i < len; ++i) d[i] = s[i];
    }
  } else {
    if (dist > o.pos + kWindow) return false;
    size_t i = 0;
    for (; i < len && dist > o.pos + i; ++i)
      d[i] = static_cast<T>(kMarker + kWindow - (dist - o.pos - i));
    for (; i < len; ++i) d[i] = o.buf[o.pos + i - dist];
  }
  o.pos += len;
  return true;
}

template <typename T>
Block CodesLoop(Reader& r, const Huffman& lit, const Huffman& dist, Out<T>& o) {
  for (;;) {
    if (o.pos > o.cap) return Block::kFull;
    r.Refill();
    if (r.NearEnd() && r.Over()) return Block::kBad;
    const int s = Decode(r, lit);
    if (s < 256) {
      if (s < 0) return Block::kBad;
      o.buf[o.pos++] = static_cast<T>(s);
      // Literals come in runs: after one of at most 15 bits at least 41
      // are left, enough for two more with short codes before a refill.
      for (int more = 0; more < 2; ++more) {
        const uint16_t e = lit.fast[r.Peek() & kFastMask];
        if (e == 0 || (e & 511) >= 256) break;
        r.Drop(e >> 9);
        o.buf[o.pos++] = static_cast<T>(e & 511);
      }
      continue;
    }
    if (s == 256) return Block::kOk;
    if (s > 285) return Block::kBad;
    const size_t len = kLenBase[s - 257] + r.Bits(kLenExtra[s - 257]);
    const int ds = Decode(r, dist);
    if (ds < 0 || ds > 29) return Block::kBad;
    const size_t d = kDistBase[ds] + r.Bits(kDistExtra[ds]);
    if (!Copy(o, d, len)) return Block::kBad;
  }
}

// The symbols of a block with Huffman codes, to its end. The loop works on
// copies of the reader and the output, which the compiler may then keep in
// registers: through r and o each byte written might change them.
template <typename T>
Block Codes(Reader& r, const Huffman& lit, const Huffman& dist, Out<T>& o) {
  Reader lr = r;
  Out<T> lo = o;
  const Block b = CodesLoop(lr, lit, dist, lo);
  r = lr;
  o = lo;
  return b;
}

template <typename T>
Block Stored(Reader& r, Out<T>& o) {
  r.Drop(static_cast<unsigned>((r.Pos() % 8 == 0) ? 0 : 8 - r.Pos() % 8));
  r.Refill();
  const uint32_t len = r.Bits(16), nlen = r.Bits(16);
  if (len != (~nlen & 0xffff)) return Block::kBad;
  const uint64_t at = r.Pos() / 8;
  if (r.Over() || len > r.Left(at)) return Block::kBad;
  if (o.pos + len > o.cap + kSlack) return Block::kFull;
  const uint8_t* p = r.At(at);
  if constexpr (sizeof(T) == 1) {
    std::memcpy(o.buf + o.pos, p, len);
  } else {
    std::copy(p, p + len, o.buf + o.pos);
  }
  o.pos += len;
  r.Seek((at + len) * 8);
  return Block::kOk;
}

// One block after its header's first three bits (final, type).
template <typename T>
Block OneBlock(Reader& r, unsigned type, Huffman* codes, Out<T>& o) {
  switch (type) {
    case 0:
      return Stored(r, o);
    case 1:
      return Codes(r, FixedCodes()[0], FixedCodes()[1], o);
    case 2:
      if (!ReadDynamic(r, codes[0], codes[1], false)) return Block::kBad;
      return Codes(r, codes[0], codes[1], o);
    default:
      return Block::kBad;
  }
}

bool MarkerFree(const uint16_t* p, size_t n) {
  uint16_t any = 0;
  for (size_t i = 0; i < n; ++i) any |= p[i];
  return any < 256;
}

bool NewBody(DeflateRun& run, const RunLimits& limits) {
  if (run.body == nullptr) run.body.reset(new (std::nothrow) uint8_t[kWindow + limits.hard + kSlack]);
  return run.body != nullptr;
}

}  // namespace

DeflateRun RunDeflate(DeflateBits in, uint64_t start_bit, const uint8_t* window,
                      size_t window_len, RunEnd& end, const RunLimits& limits,
                      const std::atomic<bool>* stop, DeflateRun spare) {
  DeflateRun run;
  run.head = std::move(spare.head);
  run.body = std::move(spare.body);
  Reader r(in, start_bit);
  auto codes = std::make_unique<Huffman[]>(2);
  bool marked = window == nullptr;
  Out<uint16_t> head{nullptr, 0, 0};
  Out<uint8_t> body{nullptr, 0, 0};
  if (marked) {
    if (run.head == nullptr) run.head.reset(new (std::nothrow) uint16_t[limits.hard + kSlack]);
    if (run.head == nullptr) return run;
    head = {run.head.get(), 0, limits.hard};
  } else {
    if (!NewBody(run, limits)) return run;
    std::memcpy(run.body.get(), window, window_len);
    run.body_from = window_len;
    body = {run.body.get(), window_len, window_len + limits.hard};
  }
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return run;
    r.Refill();
    const bool final = r.Bits(1) != 0;
    const unsigned type = r.Bits(2);
    const Block b = marked ? OneBlock(r, type, codes.get(), head)
                           : OneBlock(r, type, codes.get(), body);
    if (b != Block::kOk || r.Over()) {
      run.end_bit = r.Pos();
      return run;
    }
    run.head_len = head.pos;
    run.body_len = body.pos;
    run.end_bit = r.Pos();
    if (final) {
      run.end = DeflateRun::kFinal;
      return run;
    }
    if (marked && head.pos >= kWindow && MarkerFree(head.buf + head.pos - kWindow, kWindow)) {
      // From here on every reference lands on known bytes.
      if (!NewBody(run, limits)) return run;
      std::copy(head.buf + head.pos - kWindow, head.buf + head.pos, run.body.get());
      run.body_from = kWindow;
      body = {run.body.get(), kWindow, kWindow + limits.hard - std::min(limits.hard, head.pos)};
      run.body_len = body.pos;
      marked = false;
    }
    if (end.EndsAt(run.end_bit)) {
      run.end = DeflateRun::kEndedAt;
      return run;
    }
    if (run.head_len + run.body_len - run.body_from >= limits.soft || run.end_bit >= in.soft_bit) {
      run.end = DeflateRun::kFull;
      return run;
    }
  }
}

namespace {

// The 64 bits at bit (fewer past the end, as zeros), lowest first; at least
// 57 of them from the input.
uint64_t BitsAt(DeflateBits in, uint64_t bit) {
  const size_t at = static_cast<size_t>(bit / 8 - in.first);
  uint64_t w = 0;
  if (at + 8 <= in.size) {
    std::memcpy(&w, in.data + at, 8);
  } else {
    for (size_t i = 0; at + i < in.size; ++i) w |= uint64_t{in.data[at + i]} << (8 * i);
  }
  return w >> (bit % 8);
}

class NeverEnds final : public RunEnd {
 public:
  bool EndsAt(uint64_t) override { return false; }
};

// Whether a block header sound enough to decode follows at r.
bool SoundHeader(Reader& r, Huffman* codes) {
  r.Refill();
  r.Drop(1);
  switch (r.Bits(2)) {
    case 0: {
      r.Drop(static_cast<unsigned>((r.Pos() % 8 == 0) ? 0 : 8 - r.Pos() % 8));
      r.Refill();
      const uint32_t len = r.Bits(16), nlen = r.Bits(16);
      return len == (~nlen & 0xffff);
    }
    case 1:
      return true;
    case 2:
      return ReadDynamic(r, codes[0], codes[1], false);
    default:
      return false;
  }
}

}  // namespace

uint64_t FindBlockStart(DeflateBits in, uint64_t from, uint64_t to) {
  auto codes = std::make_unique<Huffman[]>(2);
  std::unique_ptr<uint16_t[]> scratch;
  constexpr size_t kBlockLimit = 1 << 20;
  for (uint64_t bit = from; bit < to; ++bit) {
    const uint64_t v = BitsAt(in, bit);
    // Not final, dynamic codes, at most 286 and 30 codes.
    if ((v & 7) != 4 || ((v >> 3) & 31) > 29 || ((v >> 8) & 31) > 29) continue;
    // The code-length code must be complete: a Kraft sum of exactly 1.
    const unsigned ncode = static_cast<unsigned>((v >> 13) & 15) + 4;
    const uint64_t lens = BitsAt(in, bit + 17);
    unsigned kraft = 0;
    for (unsigned i = 0; i < ncode; ++i) {
      const unsigned l = (lens >> (3 * i)) & 7;
      if (l != 0) kraft += 128u >> l;
    }
    if (kraft != 128) continue;
    Reader r(in, bit + 3);
    if (!ReadDynamic(r, codes[0], codes[1], true)) continue;
    if (scratch == nullptr) scratch.reset(new (std::nothrow) uint16_t[kBlockLimit + kSlack]);
    if (scratch == nullptr) return to;
    Out<uint16_t> o{scratch.get(), 0, kBlockLimit};
    if (Codes(r, codes[0], codes[1], o) != Block::kOk || r.Over()) continue;
    // And the next block too, whatever its type: bits that are no deflate
    // pass one block's checks now and then, but hardly two.
    r.Refill();
    const bool final = r.Bits(1) != 0;
    if (OneBlock(r, r.Bits(2), codes.get(), o) != Block::kOk || r.Over()) continue;
    if (final || (SoundHeader(r, codes.get()) && !r.Over())) return bit;
  }
  return to;
}

}  // namespace murvex::archive
