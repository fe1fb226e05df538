/*
 * Computes CRC-32C with the SSE 4.2 instruction where the processor has it, else a byte at a time
 * from a table. Both helpers take and return the raw register; Crc32c supplies the starting ones
 * and the final inversion.
 */
#include "archive/crc32c.h"

#include <array>
#include <cstring>

namespace murvex::archive {
namespace {

constexpr uint32_t kPoly = 0x82F63B78;  // reflected Castagnoli polynomial

// Entry i is the register after byte i is shifted out in eight steps: 0x80 reaches 1 after seven,
// and the eighth makes it kPoly.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();

uint32_t Portable(uint32_t crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t Hardware(uint32_t crc, const uint8_t* p, size_t n) {
  uint64_t c = crc;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t v;
    // Copied because p may have any alignment.
    std::memcpy(&v, p, 8);
    c = __builtin_ia32_crc32di(c, v);
  }
  // The 64-bit form leaves the CRC in the low half with zeros above, so nothing is lost.
  crc = static_cast<uint32_t>(c);
  for (; n > 0; ++p, --n) crc = __builtin_ia32_crc32qi(crc, *p);
  return crc;
}
#endif

}  // namespace

uint32_t Crc32c(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("sse4.2")) return ~Hardware(0xFFFFFFFF, p, n);
#endif
  return ~Portable(0xFFFFFFFF, p, n);
}

}  // namespace murvex::archive
