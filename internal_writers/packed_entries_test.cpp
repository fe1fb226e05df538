/*
 * Checks that entries packed into byte blocks unpack unchanged and in order, and that going over
 * the budget drops them all for good. Kept reads them back through ForEach, and Same compares them
 * field by field.
 */
#include "internal_writers/packed_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murvex {
namespace {

using archive::Entry;
using archive::TimeZone;

std::vector<Entry> Kept(const PackedEntries& p) {
  std::vector<Entry> out;
  p.ForEach([&](const Entry& e) {
    // ForEach reuses one Entry for all visits, so a copy is kept.
    out.push_back(e);
    return true;
  });
  return out;
}

bool Same(const Entry& a, const Entry& b) {
  return a.name == b.name && a.mode == b.mode && a.size == b.size && a.mtime == b.mtime &&
         a.zone == b.zone;
}

// Every field's extremes come back as they went in, across blocks.
TEST(PackedEntriesTest, EntriesComeBackAsAdded) {
  const std::vector<Entry> cases = {
      {"", 0, 0, 0, TimeZone::kUtc},
      {"dir/", archive::kModeDir | 0755, 0, 1614953220, TimeZone::kLocal},
      {std::string(300000, 'n'), 0xFFFFFFFFu, INT64_MAX, INT64_MIN, TimeZone::kUtc},
      {"x", 0644, -1, archive::kZeroTime, TimeZone::kLocal},
      {"y", 0644, INT64_MIN, INT64_MAX, TimeZone::kUtc},
  };
  PackedEntries p(size_t{64} << 20);
  std::vector<Entry> want;
  // Ten rounds of the 300000-byte name alone need 3000000 bytes, more than two 1 MiB blocks.
  for (int round = 0; round < 10; ++round) {
    for (const Entry& e : cases) {
      p.Add(e);
      want.push_back(e);
    }
  }
  ASSERT_FALSE(p.overflowed());
  const std::vector<Entry> got = Kept(p);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Same(got[i], want[i])) << i;
}

TEST(PackedEntriesTest, PastTheBudgetNothingIsKept) {
  PackedEntries p(size_t{2} << 20);  // two blocks
  const Entry e{std::string(1000, 'n'), 0644, 1, 2, TimeZone::kUtc};
  size_t added = 0;
  while (!p.overflowed() && added < 10000) {
    p.Add(e);
    ++added;
  }
  EXPECT_TRUE(p.overflowed());
  // Each entry packs into 1007 bytes, 7 besides the name, so a block takes about 1041.
  EXPECT_GT(added, 2000u);  // two blocks of 1 MiB were filled first
  EXPECT_TRUE(Kept(p).empty());
  // No blocks are held now, but overflowed_ still turns the entry away.
  p.Add(e);
  EXPECT_TRUE(Kept(p).empty());
}

}  // namespace
}  // namespace murvex
