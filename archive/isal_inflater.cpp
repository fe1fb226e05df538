// ISA-L's igzip inflate behind the Inflater interface, in raw deflate mode:
// the gzip member header and trailer are read by gzip_source.cpp, as they
// are for zlib.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <memory>

#include "archive/inflater.h"

namespace murvex::archive {
namespace {

class IsalInflater final : public Inflater {
 public:
  // The state starts zeroed: on a match to before the stream's start ISA-L
  // hands on bytes of its state before it fails, which would otherwise be
  // whatever the heap held there.
  IsalInflater() : s_{} { Reset(); }

  void Reset() override {
    isal_inflate_init(&s_);
    s_.crc_flag = IGZIP_DEFLATE;  // and the full 32 KiB window, as zlib's
  }

  void Resume(const uint8_t* window, size_t window_len, uint8_t bits, unsigned nbits) override {
    Reset();
    if (window_len != 0)
      isal_inflate_set_dict(&s_, const_cast<uint8_t*>(window), static_cast<uint32_t>(window_len));
    s_.read_in = bits & ((1u << nbits) - 1);
    s_.read_in_length = static_cast<int32_t>(nbits);
  }

  InflateStep Inflate(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) override {
    s_.next_in = const_cast<uint8_t*>(in);
    s_.avail_in = static_cast<uint32_t>(in_len);
    s_.next_out = out;
    s_.avail_out = static_cast<uint32_t>(out_len);
    const int ret = isal_inflate(&s_);
    InflateStep step;
    step.produced = s_.avail_out <= out_len ? out_len - s_.avail_out : 0;
    if (ret < 0 || ret == ISAL_NEED_DICT) {
      // After a fault ISA-L's count of input left is undefined (2^32 - 1
      // has been seen); nothing more is read then anyway.
      step.state = InflateStep::kCorrupt;
      return step;
    }
    step.consumed = in_len - s_.avail_in;
    if (s_.block_state == ISAL_BLOCK_FINISH) {
      // The bit reservoir may hold whole bytes past the stream's last block,
      // loaded in this call or an earlier one: the member's trailer.
      // What is left of the last byte is padding.
      const int bits = std::max(s_.read_in_length, 0);
      uint64_t ahead = s_.read_in >> (bits % 8);
      step.unread_len = std::min<size_t>(bits / 8, sizeof step.unread);
      for (size_t i = 0; i < step.unread_len; ++i, ahead >>= 8)
        step.unread[i] = static_cast<uint8_t>(ahead);
      step.state = InflateStep::kEnd;
    } else {
      step.state = InflateStep::kMore;
    }
    return step;
  }

 private:
  inflate_state s_;
};

}  // namespace

std::unique_ptr<Inflater> NewIsalInflater() {
  return std::unique_ptr<Inflater>(new (std::nothrow) IsalInflater());
}

}  // namespace murvex::archive
