// gzip over zlib's raw inflate; the member header and trailer (RFC 1952) are
// read here, so that the CRC-32 runs through our folding one, which is
// three times as fast as zlib's. (ISA-L's inflate would be faster still, but
// Debian ships it as a shared library only, and the program is linked
// statically.)
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "archive/crc32.h"
#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

constexpr char kBadHeader[] = "gzip: invalid header";
constexpr char kTruncated[] = "unexpected EOF";

enum Flag : uint8_t { kHcrc = 2, kExtra = 4, kName = 8, kComment = 16, kReserved = 0xE0 };

class GzipSource final : public ByteSource {
 public:
  explicit GzipSource(std::unique_ptr<ByteSource> in) : in_(std::move(in)) {}
  ~GzipSource() override {
    if (initialized_) inflateEnd(&z_);
  }

  Status Start() {
    Result<size_t> have = in_.Want(3);
    if (!have.ok()) return have.status();
    if (have.value() < 3) return Error{have.value() == 0 ? "EOF" : kTruncated};
    if (!IsMemberStart(in_.data())) return Error{kBadHeader};
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return Error{"gzip: out of memory"};
    initialized_ = true;
    return Status::Ok();
  }

  Result<size_t> Read(char* buf, size_t n) override {
    if (!held_.ok()) return held_;
    z_.next_out = reinterpret_cast<Bytef*>(buf);
    z_.avail_out = static_cast<uInt>(std::min<size_t>(n, UINT32_MAX));
    const uInt room = z_.avail_out;
    Status s = Inflate(room);
    return HandOn(std::move(s), room - z_.avail_out, held_);
  }

 private:
  static bool IsMemberStart(const uint8_t* p) { return p[0] == 0x1f && p[1] == 0x8b && p[2] == 8; }

  // Inflates until some output is in z_'s buffer of room bytes, or the
  // stream ends.
  Status Inflate(uInt room) {
    while (z_.avail_out == room) {
      if (!in_member_) {
        // Another member, or the end of the stream.
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have.status();
        if (have.value() == 0) return Status::Ok();
        // Zeros after the last member end the stream, as gzip takes them
        // (padding to a tape or disk block).
        if (in_.data()[0] == 0) return SkipZeros();
        Status s = ReadHeader();
        if (!s.ok()) return s;
        in_member_ = true;
      }
      if (in_.size() == 0) {
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have.status();
        if (have.value() == 0) return Error{kTruncated};
      }
      z_.next_in = const_cast<Bytef*>(in_.data());
      z_.avail_in = static_cast<uInt>(std::min<size_t>(in_.size(), UINT32_MAX));
      const uInt offered = z_.avail_in;
      Bytef* const out_start = z_.next_out;
      const int ret = inflate(&z_, Z_NO_FLUSH);
      in_.Consume(offered - z_.avail_in);
      const size_t produced = static_cast<size_t>(z_.next_out - out_start);
      crc_ = Crc32(crc_, out_start, produced);
      length_ += produced;
      if (ret == Z_STREAM_END) {
        Status s = ReadTrailer();
        if (!s.ok()) return s;
        in_member_ = false;
      } else if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT) {
        return Error{"flate: corrupt input"};
      } else if (ret == Z_MEM_ERROR) {
        return Error{"gzip: out of memory"};
      } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
        return Error{"flate: corrupt input"};
      }
    }
    return Status::Ok();
  }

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
    inflateReset(&z_);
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
  z_stream z_{};
  bool initialized_ = false;
  bool in_member_ = false;
  Status held_;  // an error met after output that Read handed on
  uint32_t crc_ = 0;
  uint64_t length_ = 0;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewGzipSource(std::unique_ptr<ByteSource> in) {
  return NewStartedSource<GzipSource>(std::move(in));
}

}  // namespace murvex::archive
