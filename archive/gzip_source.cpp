// gzip over zlib. (ISA-L's inflate is faster, but Debian ships it as a
// shared library only, and the program is linked statically.)
#include <zlib.h>

#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

constexpr char kBadHeader[] = "gzip: invalid header";

bool IsMemberStart(const uint8_t* p) { return p[0] == 0x1f && p[1] == 0x8b && p[2] == 8; }

class GzipSource final : public ByteSource {
 public:
  explicit GzipSource(std::unique_ptr<ByteSource> in) : in_(std::move(in)) {}
  ~GzipSource() override {
    if (initialized_) inflateEnd(&z_);
  }

  Status Start() {
    Result<size_t> have = in_.Want(3);
    if (!have.ok()) return have.status();
    if (have.value() < 3) return Error{have.value() == 0 ? "EOF" : "unexpected EOF"};
    if (!IsMemberStart(in_.data())) return Error{kBadHeader};
    if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) return Error{"gzip: out of memory"};
    initialized_ = true;
    return Status::Ok();
  }

  Result<size_t> Read(char* buf, size_t n) override {
    z_.next_out = reinterpret_cast<Bytef*>(buf);
    z_.avail_out = static_cast<uInt>(std::min<size_t>(n, UINT32_MAX));
    const uInt room = z_.avail_out;
    while (z_.avail_out == room) {
      if (!in_member_) {
        // Another member, or the end of the stream.
        Result<size_t> have = in_.Want(3);
        if (!have.ok()) return have;
        if (have.value() == 0) return size_t{0};
        if (have.value() < 3 || !IsMemberStart(in_.data())) return Error{kBadHeader};
        inflateReset(&z_);
        in_member_ = true;
      }
      if (in_.size() == 0) {
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have;
        if (have.value() == 0) return Error{"unexpected EOF"};
      }
      z_.next_in = const_cast<Bytef*>(in_.data());
      z_.avail_in = static_cast<uInt>(std::min<size_t>(in_.size(), UINT32_MAX));
      const uInt offered = z_.avail_in;
      const int ret = inflate(&z_, Z_NO_FLUSH);
      in_.Consume(offered - z_.avail_in);
      if (ret == Z_STREAM_END) {
        in_member_ = false;
      } else if (ret == Z_DATA_ERROR) {
        // zlib checks the trailer itself: a wrong CRC or length is a data error.
        const std::string_view msg = z_.msg ? z_.msg : "";
        if (msg == "incorrect data check" || msg == "incorrect length check") {
          return Error{"gzip: invalid checksum"};
        }
        if (msg == "incorrect header check" || msg == "unknown compression method") {
          return Error{kBadHeader};
        }
        return Error{"flate: corrupt input"};
      } else if (ret == Z_MEM_ERROR) {
        return Error{"gzip: out of memory"};
      } else if (ret != Z_OK && ret != Z_BUF_ERROR) {
        return Error{"flate: corrupt input"};
      }
    }
    return room - z_.avail_out;
  }

 private:
  InputBuffer in_;
  z_stream z_{};
  bool initialized_ = false;
  bool in_member_ = true;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewGzipSource(std::unique_ptr<ByteSource> in) {
  auto src = std::make_unique<GzipSource>(std::move(in));
  Status s = src->Start();
  if (!s.ok()) return s;
  return std::unique_ptr<ByteSource>(std::move(src));
}

}  // namespace murvex::archive
