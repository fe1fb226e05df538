// CRC-32C (Castagnoli), as the snappy framing format checks its chunks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace murvex::archive {

// The CRC-32C of n bytes at p (initial value and final xor 0xFFFFFFFF), so
// Crc32c("123456789") is 0xE3069283. Uses the SSE 4.2 instruction where the
// processor has it.
uint32_t Crc32c(const uint8_t* p, size_t n);

}  // namespace murvex::archive
