// The read window answers only for ranges inside the file, whatever the
// offset: offsets near 2^64 come straight from a zip's ZIP64 fields.
#include "archive/positional_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

TEST(ReadWindowTest, RangesOutsideTheFileAreRefusedWithoutWrapping) {
  murvex::testing::ScratchDir dir("window");
  std::string content(10000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  PositionalFile f(dir.Write("f", content));
  ASSERT_TRUE(f.Open().ok());
  ReadWindow w(f);
  // The first read fills the window from the start of the file.
  Result<const unsigned char*> got = w.At(0, 30);
  ASSERT_TRUE(got.ok());
  ASSERT_NE(got.value(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.value()), 4), "abcd");
  const struct {
    uint64_t off;
    size_t n;
  } outside[] = {
      {UINT64_MAX - 7, 30},  // off + n wraps to 22, inside the window
      {UINT64_MAX, 1},       {UINT64_MAX - 29, 30}, {10000, 1}, {9990, 11},
  };
  for (const auto& c : outside) {
    SCOPED_TRACE(c.off);
    got = w.At(c.off, c.n);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got.value(), nullptr);
  }
  // Reads inside the file still land, in the window and past it.
  for (const uint64_t off : {uint64_t{26}, uint64_t{9970}, uint64_t{52}}) {
    SCOPED_TRACE(off);
    got = w.At(off, 30);
    ASSERT_TRUE(got.ok());
    ASSERT_NE(got.value(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.value()), 4),
              content.substr(static_cast<size_t>(off), 4));
  }
}

// Bytes this process has read from files so far.
uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

// Headers far apart (between large entries) cost a small read each, also
// when each is read twice, its fixed part first and then the whole: the
// second read is of the same header, not a neighbour's. A header longer
// than the fill its fixed part landed in (a RAR name of 10,000 bytes) costs
// only the part the window lacks: no byte of the file is read twice.
TEST(ReadWindowTest, HeadersFarApartCostASmallReadEach) {
  murvex::testing::ScratchDir dir("window");
  std::string content(16 << 20, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
  const std::string path = dir.Write("f", content);
  const struct {
    size_t whole;  // the header's length
    uint64_t most;
  } cases[] = {
      // The first fill takes 64 KiB; then the window shrinks to 4 KiB.
      {40, (64 << 10) + 16 * (8 << 10)},
      // Fills of 64, 32 and 16 KiB hold the first three whole; each of the
      // other thirteen costs its 10,000 bytes (a kilobyte more for the
      // reads of /proc/self/io; reading the fills again cost some 57,000).
      {10000, (64 << 10) + (32 << 10) + (16 << 10) + 13 * 10000 + 1024},
      // Longer than the window (a RAR 5 header of up to 2 MiB), copied out
      // of it and read past it: each costs its 100,000 bytes.
      {100000, 16 * 100000 + 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.whole);
    PositionalFile f(path);
    ASSERT_TRUE(f.Open().ok());
    ReadWindow w(f);
    const uint64_t before = BytesRead();
    for (uint64_t off = 0; off < (16 << 20); off += 1 << 20) {
      for (const size_t n : {size_t{7}, c.whole}) {
        std::string bytes(n, '\0');
        if (n <= ReadWindow::kMaxRead) {
          Result<const unsigned char*> got = w.At(off, n);
          ASSERT_TRUE(got.ok());
          ASSERT_NE(got.value(), nullptr);
          bytes.assign(reinterpret_cast<const char*>(got.value()), n);
        } else {
          Result<bool> got = w.Copy(off, n, reinterpret_cast<unsigned char*>(bytes.data()));
          ASSERT_TRUE(got.ok());
          ASSERT_TRUE(got.value());
        }
        ASSERT_EQ(bytes, content.substr(static_cast<size_t>(off), n));
      }
    }
    const uint64_t read = BytesRead() - before;
    EXPECT_GT(read, 0u);
    EXPECT_LE(read, c.most);
  }
}

}  // namespace
}  // namespace murvex::archive
