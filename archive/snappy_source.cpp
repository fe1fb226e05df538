// The snappy framing format: chunks of a type byte and a 24-bit length.
// 0xff stream identifier "sNaPpY" (first, and again where streams are
// concatenated), 0x00 compressed and 0x01 uncompressed data (each behind
// the masked CRC-32C of the uncompressed bytes, at most 65536 of them),
// 0x02-0x7f reserved and unskippable, 0x80-0xfe skippable.
#include <snappy-c.h>

#include <cstring>
#include <vector>

#include "archive/crc32c.h"
#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

constexpr size_t kMaxData = 65536;
// The longest a compressed chunk can be: its CRC and the worst case of
// snappy's output for 65536 bytes.
constexpr size_t kMaxChunk = 4 + 32 + kMaxData + kMaxData / 6;
constexpr char kIdentifier[] = "sNaPpY";

uint32_t MaskedCrc32c(const uint8_t* p, size_t n) {
  const uint32_t crc = Crc32c(p, n);
  return ((crc >> 15) | (crc << 17)) + 0xa282ead8;
}

class SnappySource final : public ByteSource {
 public:
  explicit SnappySource(std::unique_ptr<ByteSource> in) : in_(std::move(in)), out_(kMaxData) {}

  Result<size_t> Read(char* buf, size_t n) override {
    while (pos_ == len_) {
      Status s = NextChunk();
      if (!s.ok()) return s;
      if (ended_) return size_t{0};
    }
    const size_t take = std::min(n, len_ - pos_);
    std::memcpy(buf, out_.data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  // Decodes the next data chunk into out_, skipping others; sets ended_ at
  // the end of the stream.
  Status NextChunk() {
    pos_ = len_ = 0;
    Result<size_t> have = in_.Want(4);
    if (!have.ok()) return have.status();
    if (have.value() == 0) {
      ended_ = true;
      return Status::Ok();
    }
    if (have.value() < 4) return Error{"unexpected EOF"};
    const uint8_t* h = in_.data();
    const uint8_t type = h[0];
    const size_t len = h[1] | (h[2] << 8) | (size_t{h[3]} << 16);
    in_.Consume(4);
    if (!seen_identifier_ && type != 0xff) return Error{"snappy: missing stream identifier"};
    if (type >= 0x80 && type != 0xff) return in_.Skip(len);  // padding, reserved skippable
    if (type >= 0x02 && type <= 0x7f) return Error{"snappy: unsupported chunk type"};
    if (len > kMaxChunk) return Error{"snappy: corrupt input"};
    have = in_.Want(len);
    if (!have.ok()) return have.status();
    if (have.value() < len) return Error{"unexpected EOF"};
    const uint8_t* p = in_.data();
    if (type == 0xff) {
      if (len != 6 || std::memcmp(p, kIdentifier, 6) != 0) return Error{"snappy: corrupt input"};
      seen_identifier_ = true;
      in_.Consume(len);
      return Status::Ok();
    }
    if (len < 4) return Error{"snappy: corrupt input"};
    const uint32_t want = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
    const char* data = reinterpret_cast<const char*>(p + 4);
    size_t out_len = len - 4;
    if (type == 0x00) {
      size_t raw = 0;
      if (snappy_uncompressed_length(data, len - 4, &raw) != SNAPPY_OK || raw > kMaxData) {
        return Error{"snappy: corrupt input"};
      }
      out_len = kMaxData;
      if (snappy_uncompress(data, len - 4, reinterpret_cast<char*>(out_.data()), &out_len) !=
          SNAPPY_OK) {
        return Error{"snappy: corrupt input"};
      }
    } else {
      if (out_len > kMaxData) return Error{"snappy: corrupt input"};
      std::memcpy(out_.data(), data, out_len);
    }
    in_.Consume(len);
    if (MaskedCrc32c(out_.data(), out_len) != want)
      return Error{"snappy: corrupt input: bad checksum"};
    len_ = out_len;
    return Status::Ok();
  }

  InputBuffer in_;
  std::vector<uint8_t> out_;
  size_t pos_ = 0, len_ = 0;
  bool seen_identifier_ = false;
  bool ended_ = false;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewSnappySource(std::unique_ptr<ByteSource> in) {
  return std::unique_ptr<ByteSource>(new SnappySource(std::move(in)));
}

}  // namespace murvex::archive
