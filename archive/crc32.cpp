#include "archive/crc32.h"

#include <array>

#ifdef MURVEX_ISAL
#include <isa-l/crc.h>
#endif

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace murvex::archive {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kTable = MakeTable();

// c is the running register (not inverted).
uint32_t Bytewise(uint32_t c, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

#if defined(__x86_64__)
__attribute__((target("pclmul,sse2"))) __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Folds whole 16-byte blocks of p (n >= 64) into one, the register c mixed
// into the first: the CRC of that block from a zero register equals the
// CRC of the blocks from c. Returns the bytes consumed; the block is left
// in residue. Constants: x^(512+32), x^(512-32), x^(128+32), x^(128-32)
// modulo the polynomial, bit-reflected.
__attribute__((target("pclmul,sse2"))) size_t FoldBlocks(uint32_t c, const uint8_t* p, size_t n,
                                                         uint8_t* residue) {
  const __m128i by512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i by128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  auto at = [p](size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)); };
  __m128i x0 = _mm_xor_si128(at(0), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x1 = at(16), x2 = at(32), x3 = at(48);
  size_t i = 64;
  for (; i + 64 <= n; i += 64) {
    x0 = Fold(x0, by512, at(i));
    x1 = Fold(x1, by512, at(i + 16));
    x2 = Fold(x2, by512, at(i + 32));
    x3 = Fold(x3, by512, at(i + 48));
  }
  x0 = Fold(Fold(Fold(x0, by128, x1), by128, x2), by128, x3);
  for (; i + 16 <= n; i += 16) x0 = Fold(x0, by128, at(i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(residue), x0);
  return i;
}
#endif

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
#ifdef MURVEX_ISAL
  // ISA-L's folding picks the widest carry-less multiply the processor has
  // (four times our 128-bit one where that is AVX-512).
  if (n >= 64) return crc32_gzip_refl(crc, p, n);
#endif
  uint32_t c = ~crc;
#if defined(__x86_64__)
  if (n >= 64 && __builtin_cpu_supports("pclmul")) {
    uint8_t residue[16];
    const size_t used = FoldBlocks(c, p, n, residue);
    c = Bytewise(0, residue, sizeof residue);
    p += used;
    n -= used;
  }
#endif
  return ~Bytewise(c, p, n);
}

}  // namespace murvex::archive
