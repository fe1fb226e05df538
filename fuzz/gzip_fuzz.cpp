// Fuzzes the gzip reader (our member header and trailer parsing around the
// build's raw inflate, ISA-L's or zlib's) against zlib's own gzip decoding
// of the same bytes: whatever zlib reads as a whole stream of members, ours
// must read too, byte for byte; where both succeed they agree. And the
// inflate on several threads, with chunks of a few hundred bytes, over the
// same bytes in a file: the same bytes and the same verdict as the serial
// inflate (zlib's, for both).
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "archive/decompressors.h"
#include "archive/file_source.h"
#include "archive/inflater.h"
#include "fuzz/oracle.h"

namespace {

ORACLE void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class Memory final : public murvex::archive::ByteSource {
 public:
  Memory(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  murvex::Result<size_t> Read(char* buf, size_t n) override {
    const size_t take = std::min(n, n_ - pos_);
    std::memcpy(buf, p_ + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  const uint8_t* p_;
  size_t n_, pos_ = 0;
};

// Output is capped: a small input may inflate to a lot.
constexpr size_t kMaxOut = 1 << 22;

// The bytes read, and the error ("" at the end, "cap" at the output cap).
std::string Drain(murvex::Result<std::unique_ptr<murvex::archive::ByteSource>> src,
                  std::string& out) {
  if (!src.ok()) return "setup: " + src.message();
  char buf[16384];
  while (out.size() < kMaxOut) {
    auto got = src.value()->Read(buf, sizeof buf);
    if (!got.ok()) return got.message();
    if (got.value() == 0) return "";
    out.append(buf, got.value());
  }
  return "cap";
}

bool Ours(const uint8_t* p, size_t n, std::string& out) {
  return Drain(murvex::archive::NewGzipSource(std::make_unique<Memory>(p, n)), out).empty();
}

// The parallel inflate over the bytes in a memory file against the serial
// one over them in memory, both going back to zlib's inflate where they
// must: ISA-L's takes a match that reaches before the stream's start (zlib
// calls it corrupt) and hands on whatever its buffers held, which two runs
// need not share.
void CheckParallel(const uint8_t* p, size_t n) {
  const int fd = memfd_create("gzip_fuzz", MFD_CLOEXEC);
  if (fd < 0) return;
  if (write(fd, p, n) != static_cast<ssize_t>(n)) {
    close(fd);
    return;
  }
  auto file = murvex::archive::OpenFileSource("/proc/self/fd/" + std::to_string(fd));
  close(fd);
  if (!file.ok()) return;
  murvex::archive::ParallelSettings settings;
  settings.min_size = 0;
  settings.chunk = 300;
  settings.threads = 2;
  settings.limits = {4096, 1 << 20};
  std::string parallel, serial;
  const std::string parallel_error = Drain(
      murvex::archive::NewGzipSourceWith(std::move(file).value(), murvex::archive::NewZlibInflater(),
                                         settings),
      parallel);
  const std::string serial_error = Drain(
      murvex::archive::NewGzipSourceWith(std::make_unique<Memory>(p, n),
                                         murvex::archive::NewZlibInflater()),
      serial);
  Check(parallel_error == serial_error);
  Check(parallel == serial);
}

// zlib's gzip mode, member after member; anything after a member that does
// not start another is an error, as it is for ours (which takes zero bytes
// after the last member as padding, where this refuses them and so checks
// nothing).
ORACLE bool Reference(const uint8_t* p, size_t n, std::string& out) {
  if (n == 0) return false;
  size_t at = 0;
  while (at < n) {
    if (n - at < 3 || p[at] != 0x1f || p[at + 1] != 0x8b || p[at + 2] != 8) return false;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(p + at);
    z.avail_in = static_cast<uInt>(n - at);
    int ret = Z_OK;
    char buf[16384];
    while (ret == Z_OK && out.size() < kMaxOut) {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      ret = inflate(&z, Z_NO_FLUSH);
      out.append(buf, sizeof buf - z.avail_out);
    }
    at = n - z.avail_in;
    inflateEnd(&z);
    if (ret != Z_STREAM_END) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string ours, ref;
  const bool ours_ok = Ours(data, size, ours);
  const bool ref_ok = Reference(data, size, ref);
  if (ref_ok) Check(ours_ok);
  if (ours_ok && ref_ok) Check(ours == ref);
  CheckParallel(data, size);
  return 0;
}
