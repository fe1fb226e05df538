/*
 * Decodes LZ4 frames with liblz4, straight from the input buffer into the caller's memory. Start
 * must succeed before the first Read; the context then carries the decoding state across calls, so
 * a frame may straddle refills and reads.
 */
#include <lz4frame.h>

#include <string>

#include "archive/decompressors.h"
#include "archive/input_buffer.h"

namespace murvex::archive {
namespace {

class Lz4Source final : public ByteSource {
 public:
  explicit Lz4Source(std::unique_ptr<ByteSource> in) : in_(std::move(in)) {}
  ~Lz4Source() override { LZ4F_freeDecompressionContext(dctx_); }

  Status Start() {
    if (LZ4F_isError(LZ4F_createDecompressionContext(&dctx_, LZ4F_VERSION))) {
      return Error{"lz4: out of memory"};
    }
    return Status::Ok();
  }

  Result<size_t> Read(char* buf, size_t n) override {
    if (!held_.ok()) return held_;
    size_t produced = 0;
    Status s = Decode(buf, n, produced);
    return HandOn(std::move(s), produced, held_);
  }

 private:
  // Decodes into buf until produced > 0, or the stream ends.
  Status Decode(char* buf, size_t n, size_t& produced) {
    while (produced == 0) {
      if (in_.size() == 0) {
        Result<size_t> have = in_.Want(1);
        if (!have.ok()) return have.status();
        // A frame ends where liblz4 says it needs nothing more.
        if (have.value() == 0) {
          // Between frames, or before the first one, running out of input is a normal end, so an
          // empty source reads as empty.
          if (in_frame_) return Error{"unexpected EOF"};
          return Status::Ok();
        }
      }
      // Room and input offered going in, bytes written and used coming out; a frame header alone
      // yields no output, hence the loop.
      size_t out_len = n, in_len = in_.size();
      const size_t hint = LZ4F_decompress(dctx_, buf, &out_len, in_.data(), &in_len, nullptr);
      in_.Consume(in_len);
      if (LZ4F_isError(hint)) return Error{std::string("lz4: ") + LZ4F_getErrorName(hint)};
      // Zero means the frame is complete; further input starts another in the same context.
      in_frame_ = hint != 0;
      produced = out_len;
    }
    return Status::Ok();
  }

  InputBuffer in_;
  LZ4F_dctx* dctx_ = nullptr;
  bool in_frame_ = false;
  Status held_;  // an error met after output that Read handed on
};

}  // namespace

Result<std::unique_ptr<ByteSource>> NewLz4Source(std::unique_ptr<ByteSource> in) {
  return NewStartedSource<Lz4Source>(std::move(in));
}

}  // namespace murvex::archive
