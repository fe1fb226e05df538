// Fuzzes the snappy framing reader. Input: first byte even, the rest is a
// framed stream to read (the output may not exceed 65536 bytes for each
// 4-byte chunk header the input could hold); odd, the rest is data that the
// harness frames itself (chunks of the length the second byte picks,
// compressed by libsnappy or stored, with their masked CRC-32C), which must
// read back unchanged.
#include <snappy-c.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "archive/crc32c.h"
#include "archive/decompressors.h"
#include "fuzz/oracle.h"

namespace {

ORACLE void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class Memory final : public murvex::archive::ByteSource {
 public:
  explicit Memory(std::string d) : d_(std::move(d)) {}
  murvex::Result<size_t> Read(char* buf, size_t n) override {
    const size_t take = std::min(n, d_.size() - pos_);
    std::memcpy(buf, d_.data() + pos_, take);
    pos_ += take;
    return take;
  }

 private:
  std::string d_;
  size_t pos_ = 0;
};

// Everything the reader gives; ok false after an error.
std::string Drain(std::string stream, bool& ok) {
  murvex::Result<std::unique_ptr<murvex::archive::ByteSource>> src =
      murvex::archive::NewSnappySource(std::make_unique<Memory>(std::move(stream)));
  Check(src.ok());
  std::string out;
  char buf[8192];
  for (;;) {
    murvex::Result<size_t> got = src.value()->Read(buf, sizeof buf);
    if (!got.ok()) {
      ok = false;
      return out;
    }
    if (got.value() == 0) break;
    out.append(buf, got.value());
  }
  ok = true;
  return out;
}

ORACLE void Chunk(std::string& out, uint8_t type, const std::string& body) {
  const size_t n = body.size();
  out += static_cast<char>(type);
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
  out += static_cast<char>(n >> 16);
  out += body;
}

ORACLE std::string Frame(const uint8_t* p, size_t n, size_t chunk_len) {
  std::string out;
  Chunk(out, 0xFF, "sNaPpY");
  for (size_t at = 0; at < n; at += chunk_len) {
    const size_t len = std::min(chunk_len, n - at);
    const uint32_t crc = murvex::archive::Crc32c(p + at, len);
    const uint32_t m = ((crc >> 15) | (crc << 17)) + 0xa282ead8;
    std::string body(4, '\0');
    for (int i = 0; i < 4; ++i) body[i] = static_cast<char>(m >> (8 * i));
    if ((at / chunk_len) % 2 == 0) {
      size_t clen = snappy_max_compressed_length(len);
      std::string c(clen, '\0');
      Check(snappy_compress(reinterpret_cast<const char*>(p + at), len, c.data(), &clen) ==
            SNAPPY_OK);
      body.append(c.data(), clen);
      Chunk(out, 0x00, body);
    } else {
      body.append(reinterpret_cast<const char*>(p + at), len);
      Chunk(out, 0x01, body);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool ok = false;
  if (data[0] % 2 == 0) {
    const std::string out =
        Drain(std::string(reinterpret_cast<const char*>(data + 1), size - 1), ok);
    Check(out.size() <= 65536 * ((size - 1) / 4 + 1));
    return 0;
  }
  if (size < 2) return 0;
  const size_t chunk_len = size_t{data[1]} * 257 % 65536 + 1;
  const std::string out = Drain(Frame(data + 2, size - 2, chunk_len), ok);
  Check(ok && out == std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  return 0;
}
