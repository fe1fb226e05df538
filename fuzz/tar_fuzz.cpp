// Fuzzes the tar walker. Input: the first byte sets the piece size in which
// a non-seeking source hands out the rest (1 to 256 bytes, so block
// boundaries fall anywhere); the rest is the tar stream. Beyond memory
// faults: the walk over the memory file (skipping by seeking) and the walk
// through the non-seeking source report the same entries and the same
// error, and no more entries than 512-byte headers fit in the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/file_source.h"
#include "archive/tar_walker.h"
#include "fuzz/memory_file.h"
#include "fuzz/oracle.h"

namespace {

ORACLE void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class Pieces final : public murvex::archive::ByteSource {
 public:
  Pieces(const uint8_t* p, size_t n, size_t piece) : p_(p), n_(n), piece_(piece) {}
  murvex::Result<size_t> Read(char* buf, size_t n) override {
    const size_t take = std::min({n, piece_, n_ - pos_});
    std::memcpy(buf, p_ + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  const uint8_t* p_;
  size_t n_, piece_, pos_ = 0;
};

struct Outcome {
  std::vector<std::string> entries;
  std::string error;
};

Outcome Walk(murvex::archive::ByteSource& src) {
  Outcome o;
  murvex::archive::WalkStatus s =
      murvex::archive::WalkTarStream(src, [&](const murvex::archive::Entry& e) {
        o.entries.push_back(e.name + "\n" + std::to_string(e.mode) + " " + std::to_string(e.size) +
                            " " + std::to_string(e.mtime));
        return murvex::Status::Ok();
      });
  if (!s.ok()) {
    o.error = s.message();
    Check(s.stage() == murvex::archive::WalkStage::kNext);
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t{data[0]} + 1;
  ++data, --size;
  Pieces pieces(data, size, piece);
  const Outcome streamed = Walk(pieces);
  Check(streamed.entries.size() <= size / 512);
  murvex::Result<std::unique_ptr<murvex::archive::ByteSource>> file =
      murvex::archive::OpenFileSource(murvex::fuzz::MemoryFile(data, size));
  Check(file.ok());
  const Outcome seeked = Walk(*file.value());
  Check(streamed.entries == seeked.entries && streamed.error == seeked.error);
  return 0;
}
