#include <zstd.h>

#include <string>

#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

class ZstdSource final : public ByteSource {
 public:
  explicit ZstdSource(std::unique_ptr<ByteSource> in) : in_(std::move(in)) {}
  ~ZstdSource() override { ZSTD_freeDStream(ds_); }

  Status Start() {
    ds_ = ZSTD_createDStream();
    if (ds_ == nullptr) return Error{"zstd: out of memory"};
    return Status::Ok();
  }

  Result<size_t> Read(char* buf, size_t n) override {
    if (!held_.ok()) return held_;
    ZSTD_outBuffer out{buf, n, 0};
    Status s = Decode(out);
    return HandOn(std::move(s), out.pos, held_);
  }

 private:
  // Decodes into out until it holds something, or the stream ends.
  Status Decode(ZSTD_outBuffer& out) {
    while (out.pos == 0) {
      if (in_.size() == 0) {
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have.status();
        if (have.value() == 0) {
          if (in_frame_) return Error{"unexpected EOF"};
          return Status::Ok();
        }
      }
      ZSTD_inBuffer in{in_.data(), in_.size(), 0};
      const size_t ret = ZSTD_decompressStream(ds_, &out, &in);
      in_.Consume(in.pos);
      if (ZSTD_isError(ret)) return Error{std::string("zstd: ") + ZSTD_getErrorName(ret)};
      // 0: a frame is complete and flushed; the next byte may start another.
      in_frame_ = ret != 0;
    }
    return Status::Ok();
  }

  InputBuffer in_;
  ZSTD_DStream* ds_ = nullptr;
  bool in_frame_ = false;
  Status held_;  // an error met after output that Read handed on
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewZstdSource(std::unique_ptr<ByteSource> in) {
  return NewStartedSource<ZstdSource>(std::move(in));
}

}  // namespace murvex::archive
