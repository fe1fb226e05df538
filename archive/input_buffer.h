// The compressed side of a decompressor: a buffer refilled from the wrapped
// source, which it owns; and the start of a decompressor over it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/byte_source.h"

namespace murvex::archive {

class InputBuffer {
 public:
  // Room in front of the buffered bytes for what PutBack returns.
  static constexpr size_t kPutBackRoom = 16;

  explicit InputBuffer(std::unique_ptr<ByteSource> src, size_t capacity = 256 * 1024)
      : src_(std::move(src)), buf_(kPutBackRoom + capacity) {}

  const ByteSource& source() const { return *src_; }
  const uint8_t* data() const { return buf_.data() + pos_; }
  size_t size() const { return end_ - pos_; }
  void Consume(size_t n) { pos_ += n; }
  // Puts n (at most kPutBackRoom) consumed bytes back in front, as a decoder
  // that read ahead of its stream's end returns them.
  void PutBack(const uint8_t* p, size_t n);

  // Makes at least min(n, capacity) bytes available unless the stream ends
  // first; returns how many are (0: nothing is left).
  Result<size_t> Want(size_t n);

  // Drops n bytes, buffered or not.
  Status Skip(uint64_t n);

 private:
  std::unique_ptr<ByteSource> src_;
  std::vector<uint8_t> buf_;
  size_t pos_ = kPutBackRoom, end_ = kPutBackRoom;
};

// What a decompressor's Read returns when a call that produced `produced`
// bytes ended in s: a failure after some output is held back in held and
// those bytes are returned, so that every byte decoded before damage is
// handed on; the next Read returns the held failure. Callers start Read
// with `if (!held.ok()) return held;`.
inline Result<size_t> HandOn(Status s, size_t produced, Status& held) {
  if (!s.ok()) {
    if (produced == 0) return s;
    held = std::move(s);
  }
  return produced;
}

// A decompressor D (a ByteSource with Status Start(), constructed from the
// compressed source and any settings) over in, started: the source, or
// Start's error.
template <typename D, typename... Settings>
Result<std::unique_ptr<ByteSource>> NewStartedSource(std::unique_ptr<ByteSource> in,
                                                     Settings... settings) {
  auto src = std::make_unique<D>(std::move(in), settings...);
  if (Status s = src->Start(); !s.ok()) return s;
  return std::unique_ptr<ByteSource>(std::move(src));
}

}  // namespace murvex::archive
