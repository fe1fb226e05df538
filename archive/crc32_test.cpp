/*
 * Checks Crc32 against zlib's crc32 on pseudo-random data, and both Crc32 and Crc32c against fixed
 * known values.
 */
#include "archive/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "archive/crc32c.h"

namespace murvex::archive {
namespace {

// The folding path against zlib's reference, at every length around the
// block sizes, from unaligned starts, continued from any value.
TEST(Crc32Test, AgreesWithZlib) {
  // The fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<uint8_t> data(1 << 20);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  // Lengths 0 to 599 cross the 64 bytes where folding starts and leave every possible tail after
  // its 64- and 16-byte steps.
  for (size_t n = 0; n < 600; ++n) {
    for (size_t offset : {0, 1, 13}) {
      const uint32_t seed = rng();
      ASSERT_EQ(Crc32(seed, data.data() + offset, n), crc32(seed, data.data() + offset, n))
          << n << " bytes at " << offset;
    }
  }
  EXPECT_EQ(Crc32(0, data.data(), data.size()), crc32(0, data.data(), data.size()));
  // Split at 1000, which is no multiple of 16 (62 * 16 + 8), so the checksum is carried over from
  // a partial block.
  const uint32_t half = Crc32(0, data.data(), 1000);
  EXPECT_EQ(Crc32(half, data.data() + 1000, data.size() - 1000),
            crc32(0, data.data(), data.size()));
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(0, reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
}

TEST(Crc32cTest, KnownValues) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32c(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xE3069283u);
  // With no bytes the pointer is not read, and the initial value and final inversion cancel to 0.
  EXPECT_EQ(Crc32c(nullptr, 0), 0u);
  const std::string zeros(32, '\0');
  EXPECT_EQ(Crc32c(reinterpret_cast<const uint8_t*>(zeros.data()), zeros.size()), 0x8A9136AAu);
}

}  // namespace
}  // namespace murvex::archive
