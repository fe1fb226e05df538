/*
 * Consumes a stream without keeping its bytes, by reading into a scratch buffer through the
 * subclass's Read.
 */
#include "archive/byte_source.h"

#include <algorithm>
#include <vector>

namespace murvex::archive {

Status ByteSource::Skip(uint64_t n) {
  // At most 256 KiB. For n = 0 the buffer is empty, but the loop below then makes no Read call,
  // which needs a positive length.
  std::vector<char> scratch(static_cast<size_t>(std::min<uint64_t>(n, 256 * 1024)));
  while (n > 0) {
    Result<size_t> got =
        Read(scratch.data(), static_cast<size_t>(std::min<uint64_t>(n, scratch.size())));
    if (!got.ok()) return got.status();
    if (got.value() == 0) return Error{"unexpected EOF"};
    n -= got.value();
  }
  return Status::Ok();
}

Status ByteSource::ReadToEnd() {
  std::vector<char> scratch(256 * 1024);
  for (;;) {
    Result<size_t> got = Read(scratch.data(), scratch.size());
    if (!got.ok()) return got.status();
    if (got.value() == 0) return Status::Ok();
  }
}

}  // namespace murvex::archive
