// gzip: the member header and trailer (RFC 1952) are read here, around a raw
// inflate (inflater.h), so that both inflates a build can have share one
// framing, and the CRC-32 runs through our folding one, which is three times
// as fast as zlib's.
#include <algorithm>
#include <cstring>
#ifndef MURVEX_ISAL
#include <zlib.h>
#endif

#include "archive/crc32.h"
#include "archive/decompressors.h"
#include "archive/inflater.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

constexpr char kBadHeader[] = "gzip: invalid header";
constexpr char kTruncated[] = "unexpected EOF";
constexpr char kNoMemory[] = "gzip: out of memory";

enum Flag : uint8_t { kHcrc = 2, kExtra = 4, kName = 8, kComment = 16, kReserved = 0xE0 };

class GzipSource final : public ByteSource {
 public:
  GzipSource(std::unique_ptr<ByteSource> in, std::unique_ptr<Inflater> inflate,
             const ParallelSettings& parallel)
      : in_(std::move(in)), inflate_(std::move(inflate)), settings_(parallel) {}

  Status Start() {
    Result<size_t> have = in_.Want(3);
    if (!have.ok()) return have.status();
    if (have.value() < 3) return Error{have.value() == 0 ? "EOF" : kTruncated};
    if (!IsMemberStart(in_.data())) return Error{kBadHeader};
    if (inflate_ == nullptr) return Error{kNoMemory};
    return Status::Ok();
  }

  // Every byte inflated before a fault is handed on first; the fault is then
  // the answer to the next call.
  Result<size_t> Read(char* buf, size_t n) override {
    if (!held_.ok()) return held_;
    uint8_t* const out = reinterpret_cast<uint8_t*>(buf);
    const size_t room = std::min<size_t>(n, UINT32_MAX);
    size_t produced = 0;
    while (produced == 0) {
      if (!in_member_) {
        // Another member, or the end of the stream.
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have;
        if (have.value() == 0) return size_t{0};
        // Zeros after the last member end the stream, as gzip takes them
        // (padding to a tape or disk block).
        if (in_.data()[0] == 0) {
          if (Status s = SkipZeros(); !s.ok()) return s;
          return size_t{0};
        }
        if (Status s = ReadHeader(); !s.ok()) return s;
        in_member_ = true;
        StartParallel();
      }
      Status s = parallel_ ? InflateParallel(out, room, produced) : Inflate(out, room, produced);
      if (!s.ok()) {
        return HandOn(std::move(s), produced, held_);
      }
    }
    return produced;
  }

 private:
  static bool IsMemberStart(const uint8_t* p) { return p[0] == 0x1f && p[1] == 0x8b && p[2] == 8; }

  // Zero bytes up to the end of the stream; anything else is no member.
  Status SkipZeros() {
    for (;;) {
      Result<size_t> have = in_.Want(1);
      if (!have.ok()) return have.status();
      if (have.value() == 0) return Status::Ok();
      const uint8_t* p = in_.data();
      const uint8_t* end = p + in_.size();
      if (std::find_if(p, end, [](uint8_t b) { return b != 0; }) != end) return Error{kBadHeader};
      in_.Consume(in_.size());
    }
  }

  // One call of the inflate into out (room bytes), and the trailer when the
  // member ends there; adds what it wrote to produced.
  Status Inflate(uint8_t* out, size_t room, size_t& produced) {
    // At the end of the input the inflate may still hold output (ISA-L
    // buffers some, zlib a match cut short by a full buffer): the stream is
    // cut short only when it has no more to give.
    if (in_.size() == 0) {
      Result<size_t> have = in_.Want(1);
      if (!have.ok()) return have.status();
    }
    const bool input_ended = in_.size() == 0;
    const InflateStep step = inflate_->Inflate(in_.data(), std::min<size_t>(in_.size(), UINT32_MAX),
                                               out + produced, room - produced);
    in_.Consume(step.consumed);
    in_.PutBack(step.unread, step.unread_len);
    crc_ = Crc32(crc_, out + produced, step.produced);
    length_ += step.produced;
    produced += step.produced;
    switch (step.state) {
      case InflateStep::kMore:
        if (input_ended && step.produced == 0) return Error{kTruncated};
        return Status::Ok();
      case InflateStep::kEnd:
        in_member_ = false;
        return ReadTrailer();
      case InflateStep::kCorrupt:
        return Error{"flate: corrupt input"};
      case InflateStep::kNoMemory:
        return Error{kNoMemory};
    }
    return Error{"flate: corrupt input"};
  }

  // A member with much left of a regular file is inflated on several
  // threads, from where the input buffer stands.
  void StartParallel() {
    const std::optional<FileSpan> file = in_.source().File();
    if (!file || file->offset < in_.size()) return;
    const uint64_t at = file->offset - in_.size();
    if (!parallel_pays_ || file->size < at || file->size - at < settings_.min_size) return;
    parallel_ = std::make_unique<ParallelInflate>(file->fd, at, file->size - at, settings_);
    if (!parallel_->ok()) parallel_.reset();
  }

  // Output of the parallel inflate into out, as Inflate. Where it cannot go
  // on, the member's inflate takes over from the bit it stopped at, with
  // the window it leaves.
  Status InflateParallel(uint8_t* out, size_t room, size_t& produced) {
    size_t got = 0;
    const ParallelInflate::State state =
        parallel_->Read(out + produced, room - produced, &got);
    crc_ = Crc32(crc_, out + produced, got);
    length_ += got;
    produced += got;
    if (state == ParallelInflate::kMore) return Status::Ok();
    // The input buffer still stands at the stream's first byte.
    const uint64_t bit = parallel_->end_bit();
    if (state == ParallelInflate::kEnd) {
      parallel_.reset();
      // Members within a chunk (BGZF's of 64 KiB, say) keep the workers
      // busy past their end: the rest of the file is inflated serially.
      if (bit / 8 < settings_.chunk) parallel_pays_ = false;
      in_member_ = false;
      if (Status s = in_.Skip((bit + 7) / 8); !s.ok()) return s;
      return ReadTrailer();
    }
    if (Status s = in_.Skip(bit / 8); !s.ok()) return s;
    uint8_t rest = 0;
    const unsigned nbits = bit % 8 == 0 ? 0 : 8 - bit % 8;
    if (nbits != 0) {
      Result<size_t> have = in_.Want(1);
      if (!have.ok()) return have.status();
      if (have.value() == 0) return Error{kTruncated};
      rest = static_cast<uint8_t>(in_.data()[0] >> (8 - nbits));
      in_.Consume(1);
    }
    inflate_->Resume(parallel_->window(), parallel_->window_len(), rest, nbits);
    parallel_.reset();
    return produced < room ? Inflate(out, room, produced) : Status::Ok();
  }

  // Drops bytes up to and including the next NUL (a file name or comment).
  Status SkipText() {
    for (;;) {
      Result<size_t> have = in_.Want(1);
      if (!have.ok()) return have.status();
      if (have.value() == 0) return Error{kTruncated};
      const void* nul = std::memchr(in_.data(), 0, in_.size());
      if (nul != nullptr) {
        in_.Consume(static_cast<const uint8_t*>(nul) - in_.data() + 1);
        return Status::Ok();
      }
      in_.Consume(in_.size());
    }
  }

  Status ReadHeader() {
    Result<size_t> have = in_.Want(10);
    if (!have.ok()) return have.status();
    if (have.value() < 3 || !IsMemberStart(in_.data())) return Error{kBadHeader};
    if (have.value() < 10) return Error{kTruncated};
    const uint8_t flags = in_.data()[3];
    if (flags & kReserved) return Error{kBadHeader};
    in_.Consume(10);
    if (flags & kExtra) {
      have = in_.Want(2);
      if (!have.ok()) return have.status();
      if (have.value() < 2) return Error{kTruncated};
      const size_t len = in_.data()[0] | (in_.data()[1] << 8);
      in_.Consume(2);
      Status s = in_.Skip(len);
      if (!s.ok()) return s;
    }
    for (uint8_t text : {kName, kComment}) {
      if (!(flags & text)) continue;
      Status s = SkipText();
      if (!s.ok()) return s;
    }
    if (flags & kHcrc) {
      Status s = in_.Skip(2);
      if (!s.ok()) return s;
    }
    inflate_->Reset();
    crc_ = 0;
    length_ = 0;
    return Status::Ok();
  }

  // CRC-32 and length (modulo 2^32) of the member's data.
  Status ReadTrailer() {
    Result<size_t> have = in_.Want(8);
    if (!have.ok()) return have.status();
    if (have.value() < 8) return Error{kTruncated};
    const uint8_t* t = in_.data();
    const uint32_t crc = t[0] | (t[1] << 8) | (t[2] << 16) | (uint32_t{t[3]} << 24);
    const uint32_t len = t[4] | (t[5] << 8) | (t[6] << 16) | (uint32_t{t[7]} << 24);
    in_.Consume(8);
    if (crc != crc_ || len != static_cast<uint32_t>(length_))
      return Error{"gzip: invalid checksum"};
    return Status::Ok();
  }

  InputBuffer in_;
  std::unique_ptr<Inflater> inflate_;
  const ParallelSettings settings_;
  std::unique_ptr<ParallelInflate> parallel_;  // while it inflates the member
  bool parallel_pays_ = true;
  Status held_;  // a fault met after output that Read handed on
  bool in_member_ = false;
  uint32_t crc_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewGzipSourceWith(std::unique_ptr<ByteSource> in,
                                                      std::unique_ptr<Inflater> inflate,
                                                      const ParallelSettings& parallel) {
  auto src = std::make_unique<GzipSource>(std::move(in), std::move(inflate), parallel);
  if (Status s = src->Start(); !s.ok()) return s;
  return std::unique_ptr<ByteSource>(std::move(src));
}

Result<std::unique_ptr<ByteSource>> NewGzipSource(std::unique_ptr<ByteSource> in) {
#ifdef MURVEX_ISAL
  return NewGzipSourceWith(std::move(in), NewIsalInflater());
#else
  return NewGzipSourceWith(std::move(in), NewZlibInflater());
#endif
}

const char* GzipInflateName() {
#ifdef MURVEX_ISAL
  return "ISA-L " MURVEX_ISAL;
#else
  return "zlib " ZLIB_VERSION;
#endif
}

}  // namespace murvex::archive
