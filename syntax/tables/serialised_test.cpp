#include "syntax/tables/serialised.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace murvex::syntax {
namespace {

// The program's own data decodes; the same data in the other byte order,
// or cut short, is refused so that the engine compiles the patterns instead
// of misreading offsets.
TEST(SerialisedTest, EmbeddedDataIsReadOnlyInItsOwnByteOrder) {
  const std::span<const uint8_t> d = SerialisedPatterns();
  ASSERT_GE(d.size(), 8u);
  ASSERT_FALSE(SerialisedStateIn(d, 0, 0).empty());
  EXPECT_EQ(SerialisedState(0, 0).data(), SerialisedStateIn(d, 0, 0).data());

  std::vector<uint8_t> swapped(d.begin(), d.end());
  for (size_t i = 0; i + 4 <= swapped.size(); i += 4) {
    std::swap(swapped[i], swapped[i + 3]);
    std::swap(swapped[i + 1], swapped[i + 2]);
  }
  EXPECT_TRUE(SerialisedStateIn(swapped, 0, 0).empty());
  // The magic alone decides, before any count is trusted.
  std::vector<uint8_t> magic_swapped(d.begin(), d.end());
  std::reverse(magic_swapped.begin(), magic_swapped.begin() + 4);
  EXPECT_TRUE(SerialisedStateIn(magic_swapped, 0, 0).empty());

  std::vector<uint8_t> cut(d.begin(), d.begin() + 12);
  EXPECT_TRUE(SerialisedStateIn(cut, 0, 0).empty());
  EXPECT_TRUE(SerialisedStateIn({}, 0, 0).empty());
}

}  // namespace
}  // namespace murvex::syntax
