#include "archive/input_buffer.h"

#include <algorithm>
#include <cstring>

namespace murvex::archive {

Result<size_t> InputBuffer::Want(size_t n) {
  n = std::min(n, buf_.size());
  if (size() >= n) return size();
  std::memmove(buf_.data(), data(), size());
  end_ = size();
  pos_ = 0;
  while (end_ < n) {
    Result<size_t> got =
        src_->Read(reinterpret_cast<char*>(buf_.data()) + end_, buf_.size() - end_);
    if (!got.ok()) return got;
    if (got.value() == 0) break;
    end_ += got.value();
  }
  return size();
}

Status InputBuffer::Skip(uint64_t n) {
  if (n <= size()) {
    pos_ += static_cast<size_t>(n);
    return Status::Ok();
  }
  n -= size();
  pos_ = end_ = 0;
  return src_->Skip(n);
}

}  // namespace murvex::archive
