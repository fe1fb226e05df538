// CRC-32 (the polynomial of gzip, zip and RAR), as zlib's crc32() computes
// it: Crc32(0, ...) starts a checksum, and a checksum continues over more
// bytes by passing it back in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace murvex::archive {

// The CRC-32 of n bytes at p, continuing crc. Folds 64 bytes a step with
// carry-less multiplication where the processor has it (about three times
// zlib's speed here: a tar.gz of stored blocks spends half its time on it),
// through ISA-L's folding in a build that has ISA-L (four times ours again
// with AVX-512).
uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n);

}  // namespace murvex::archive
