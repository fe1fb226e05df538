// zlib's raw inflate behind the Inflater interface.
#include <zlib.h>

#include "archive/inflater.h"

namespace murvex::archive {
namespace {

// Keeps one z_stream for its whole life; Reset and Resume restart it without allocating a new one.
// Init must succeed before any other call.
class ZlibInflater final : public Inflater {
 public:
  // Also runs after a failed Init, where inflateEnd finds no state in the zeroed stream and just
  // returns an error code.
  ~ZlibInflater() override { inflateEnd(&z_); }
  // Negative window bits select raw deflate, with no zlib header or checksum expected.
  bool Init() { return inflateInit2(&z_, -MAX_WBITS) == Z_OK; }

  void Reset() override { inflateReset(&z_); }

  // Restarts in mid-stream. The reset comes first because it would discard the primed bits.
  void Resume(const uint8_t* window, size_t window_len, uint8_t bits, unsigned nbits) override {
    inflateReset(&z_);
    inflateSetDictionary(&z_, window, static_cast<uInt>(window_len));
    // Keeps the low nbits of bits: with nbits 3, 0xB5 & 7 feeds in 5.
    if (nbits != 0) inflatePrime(&z_, static_cast<int>(nbits), bits & ((1 << nbits) - 1));
  }

  InflateStep Inflate(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) override {
    z_.next_in = const_cast<Bytef*>(in);
    z_.avail_in = static_cast<uInt>(in_len);
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(out_len);
    const int ret = inflate(&z_, Z_NO_FLUSH);
    InflateStep step;
    step.consumed = in_len - z_.avail_in;
    step.produced = out_len - z_.avail_out;
    switch (ret) {
      case Z_OK:
      // No progress was possible for want of input or room; the stream stays usable.
      case Z_BUF_ERROR:
        step.state = InflateStep::kMore;
        break;
      case Z_STREAM_END:
        step.state = InflateStep::kEnd;
        break;
      case Z_MEM_ERROR:
        step.state = InflateStep::kNoMemory;
        break;
      default:  // Z_DATA_ERROR, Z_NEED_DICT
        step.state = InflateStep::kCorrupt;
        break;
    }
    return step;
  }

 private:
  z_stream z_{};
};

}  // namespace

std::unique_ptr<Inflater> NewZlibInflater() {
  auto z = std::make_unique<ZlibInflater>();
  if (!z->Init()) return nullptr;
  return z;
}

}  // namespace murvex::archive
