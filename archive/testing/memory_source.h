// A ByteSource over bytes in memory that hands them out in small pieces and
// cannot seek: the shape of a decompressor's output.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "archive/byte_source.h"

namespace murvex::archive::testing {

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string data, size_t piece = 1000)
      : data_(std::move(data)), piece_(piece) {}
  Result<size_t> Read(char* buf, size_t n) override {
    const size_t take = std::min({n, piece_, data_.size() - pos_});
    std::memcpy(buf, data_.data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  std::string data_;
  size_t piece_;
  size_t pos_ = 0;
};

}  // namespace murvex::archive::testing
