/*
 * Buffered bytes lie between pos_ and end_; a refill slides them back to the front, so a pointer
 * from data() goes stale at the next Want.
 */
#include "archive/input_buffer.h"

#include <algorithm>
#include <cstring>

namespace murvex::archive {

Result<size_t> InputBuffer::Want(size_t n) {
  // Without this cap the loop could fill the buffer and then read with no room left.
  n = std::min(n, buf_.size() - kPutBackRoom);
  if (size() >= n) return size();
  std::memmove(buf_.data() + kPutBackRoom, data(), size());
  end_ = kPutBackRoom + size();
  pos_ = kPutBackRoom;
  while (size() < n) {
    Result<size_t> got =
        src_->Read(reinterpret_cast<char*>(buf_.data()) + end_, buf_.size() - end_);
    if (!got.ok()) return got;
    if (got.value() == 0) break;
    end_ += got.value();
  }
  return size();
}

void InputBuffer::PutBack(const uint8_t* p, size_t n) {
  if (n == 0) return;
  // Every refill leaves the room in front, and Consume only moves pos_ on.
  pos_ -= n;
  std::memmove(buf_.data() + pos_, p, n);
}

Status InputBuffer::Skip(uint64_t n) {
  if (n <= size()) {
    pos_ += static_cast<size_t>(n);
    return Status::Ok();
  }
  // With 10 bytes buffered, Skip(25) leaves 15 for the source.
  n -= size();
  pos_ = end_ = kPutBackRoom;
  return src_->Skip(n);
}

}  // namespace murvex::archive
