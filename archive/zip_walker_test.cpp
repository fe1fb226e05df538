// Zip directories that lie: counts, sizes and offsets are checked against
// the real file before anything is read or allocated for them. Real zips
// are covered through the lister's tests.
#include "archive/zip_walker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/testing/fixtures.h"
#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

using testing::Python;

struct Walked {
  std::vector<std::string> names;
  std::string error;
  std::string failed_entry;
  bool operator==(const Walked&) const = default;
};

void PrintTo(const Walked& w, std::ostream* os) {
  for (const auto& n : w.names) *os << "\n  " << n;
  *os << "\n  error: " << w.error << " at '" << w.failed_entry << "'";
}

Walked Walk(const std::string& path) {
  Walked w;
  ZipFailure where;
  Status s = WalkZip(
      path,
      [&](const Entry& e) {
        w.names.push_back(e.name);
        return Status::Ok();
      },
      where);
  if (!s.ok()) w.error = s.message();
  w.failed_entry = where.failed_entry;
  return w;
}

TEST(ZipWalkerTest, LyingDirectories) {
  murvex::testing::ScratchDir dir("zip");
  ASSERT_TRUE(Python(dir.path(), R"(
import struct, zipfile
with zipfile.ZipFile("two.zip", "w") as z:
    z.writestr("a", b"1"); z.writestr("b", b"2")
raw = open("two.zip", "rb").read()
eocd = raw.rindex(b"PK\x05\x06")
def patch(path, at, fmt, value, data=raw):
    b = bytearray(data); b[at:at + struct.calcsize(fmt)] = struct.pack(fmt, value)
    open(path, "wb").write(b)
patch("million.zip", eocd + 10, "<H", 0xFFFF)        # claims 65535 entries, holds 2
patch("cdsize.zip", eocd + 12, "<I", 0x7FFFFFFF)     # directory larger than the file
patch("cdoffset.zip", eocd + 16, "<I", 0xFFFFFF00)   # directory beyond the end
patch("comment.zip", eocd + 20, "<H", 500)           # comment longer than what follows
second = raw.index(b"PK\x01\x02", raw.index(b"PK\x01\x02") + 1)
patch("localoff.zip", second + 42, "<I", 0x7FFFFFF0) # b's local header beyond the end
cut = raw[:second + 20] + raw[eocd:]                 # b's record cut short
b = bytearray(cut); e = cut.rindex(b"PK\x05\x06")
b[e + 12:e + 16] = struct.pack("<I", second + 20 - raw.index(b"PK\x01\x02"))
open("cutrecord.zip", "wb").write(b)
loc = struct.pack("<IIQI", 0x07064b50, 0, 2**62, 1)  # ZIP64 locator pointing nowhere
open("zip64loc.zip", "wb").write(raw[:eocd] + loc + raw[eocd:])
open("tiny.zip", "wb").write(b"PK\x05\x06")
)"));
  const std::string bad = "zip: not a valid zip file";
  const struct {
    const char* file;
    Walked want;
  } cases[] = {
      {"two.zip", {{"a", "b"}, "", ""}}, {"million.zip", {{"a", "b"}, "", ""}},
      {"cdsize.zip", {{}, bad, ""}},     {"cdoffset.zip", {{}, bad, ""}},
      {"comment.zip", {{}, bad, ""}},    {"localoff.zip", {{"a"}, bad, "b"}},
      {"cutrecord.zip", {{}, bad, ""}},  {"zip64loc.zip", {{}, bad, ""}},
      {"tiny.zip", {{}, bad, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Walk(dir.Path(c.file)), c.want);
  }
}

// A directory larger than the reader's buffer of 1 MiB: records that
// straddle its refills, and damage in the last record, which must still
// stop the walk before the first visit.
TEST(ZipWalkerTest, DirectoryLargerThanTheBuffer) {
  murvex::testing::ScratchDir dir("zip");
  ASSERT_TRUE(Python(dir.path(), R"(
import zipfile
with zipfile.ZipFile("big.zip", "w") as z:
    for i in range(9000):
        z.writestr(f"{i:05d}" + "x" * (i % 200), b"")
raw = bytearray(open("big.zip", "rb").read())
last = raw.rindex(b"PK\x01\x02")
raw[last + 3] = 0x09                                  # the last record's signature
open("badlast.zip", "wb").write(raw)
)"));
  Walked want;
  for (int i = 0; i < 9000; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "%05d", i);
    want.names.push_back(n + std::string(i % 200, 'x'));
  }
  EXPECT_EQ(Walk(dir.Path("big.zip")), want);
  EXPECT_EQ(Walk(dir.Path("badlast.zip")), (Walked{{}, "zip: not a valid zip file", ""}));
}

}  // namespace
}  // namespace murvex::archive
