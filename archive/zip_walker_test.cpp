// Zip directories that lie: counts, sizes and offsets are checked against
// the real file before anything is read or allocated for them. Real zips
// are covered through the lister's tests.
#include "archive/zip_walker.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/testing/fixtures.h"
#include "archive/testing/walk_checks.h"
#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

using testing::Python;

// What one walk gave: the names visited before it ended and, if it failed, the message and the
// entry it failed at. The defaulted comparison covers all three, so a walk that fails correctly
// but visits one entry too many still counts as a mismatch.
struct Walked {
  std::vector<std::string> names;
  std::string error;
  std::string failed_entry;
  bool operator==(const Walked&) const = default;
};

// googletest finds this overload through the namespace of Walked and uses it when an EXPECT_EQ
// fails, giving one name per line instead of raw bytes.
void PrintTo(const Walked& w, std::ostream* os) {
  for (const auto& n : w.names) *os << "\n  " << n;
  *os << "\n  error: " << w.error << " at '" << w.failed_entry << "'";
}

// Runs WalkZip with a visitor that records names and never fails, so an error here comes from the
// walker itself. The stage check also means the file must open: a kOpen failure carries neither
// expected stage and fails the test.
Walked Walk(const std::string& path) {
  Walked w;
  WalkStatus s = WalkZip(path, [&](const Entry& e) {
    w.names.push_back(e.name);
    return Status::Ok();
  });
  if (!s.ok()) {
    w.error = s.message();
    w.failed_entry = s.entry();
    // A named entry failed at its local header; else the directory did.
    EXPECT_EQ(s.stage(), w.failed_entry.empty() ? WalkStage::kArchive : WalkStage::kEntry);
  }
  return w;
}

TEST(ZipWalkerTest, LyingDirectories) {
  murvex::testing::ScratchDir dir("zip");
  // Each patch call starts from the untouched two.zip, so a file carries a single lie. Where
  // records are cut or grown, the directory size is rewritten to match, so that the size is not
  // what gets the file refused: cutrecord.zip ends b's record after 20 bytes, and wrapoff.zip adds
  // a 12-byte extra field (2 + 2 + 8) and declares it in the record.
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
# b's local header at 2^64 - 8 by its ZIP64 field: offset plus length wraps.
rec = bytearray(raw[second:eocd])
rec[30:32] = struct.pack("<H", 12)
rec[42:46] = struct.pack("<I", 0xFFFFFFFF)
rec += struct.pack("<HHQ", 1, 8, 2**64 - 8)
e = bytearray(raw[eocd:])
e[12:16] = struct.pack("<I", second - raw.index(b"PK\x01\x02") + len(rec))
open("wrapoff.zip", "wb").write(raw[:second] + rec + e)
)"));
  // Directory and local header failures share this text, so failed_entry is what tells them apart
  // in the table.
  const std::string bad = "zip: not a valid zip file";
  // The entry count in million.zip is not believed: the two records present are walked and the
  // walk succeeds. Directory faults leave the name list empty, while a bad local header for b
  // comes after a was visited. In wrapoff.zip the offset 2^64 - 8 plus a 30-byte local header
  // wraps to 22, which lies inside the file, so a bounds check on the plain sum would accept it.
  const struct {
    const char* file;
    Walked want;
  } cases[] = {
      {"two.zip", {{"a", "b"}, "", ""}}, {"million.zip", {{"a", "b"}, "", ""}},
      {"cdsize.zip", {{}, bad, ""}},     {"cdoffset.zip", {{}, bad, ""}},
      {"comment.zip", {{}, bad, ""}},    {"localoff.zip", {{"a"}, bad, "b"}},
      {"cutrecord.zip", {{}, bad, ""}},  {"zip64loc.zip", {{}, bad, ""}},
      {"tiny.zip", {{}, bad, ""}},       {"wrapoff.zip", {{"a"}, bad, "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Walk(dir.Path(c.file)), c.want);
  }
}

// A file that cannot be opened, and the visitor's own error, which comes
// back as it is.
TEST(ZipWalkerTest, OpenAndVisitErrors) {
  murvex::testing::ScratchDir dir("zip");
  ASSERT_TRUE(Python(dir.path(), R"(
import zipfile
with zipfile.ZipFile("two.zip", "w") as z:
    z.writestr("a", b"1"); z.writestr("b", b"2")
)"));
  // The visitor succeeds, so only the opening of the file can fail here; the message must carry
  // the full path as it was passed in.
  WalkStatus s = WalkZip(dir.Path("missing.zip"), [](const Entry&) { return Status::Ok(); });
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.stage(), WalkStage::kOpen);
  EXPECT_EQ(s.message(), "open " + dir.Path("missing.zip") + ": no such file or directory");
  testing::ExpectStopsAtTheFirstVisit(
      [&](const Visitor& visit) { return WalkZip(dir.Path("two.zip"), visit); });
}

// Sizes and times as zipinfo, bsdtar and Python's zipfile read them: a
// saturated 32-bit size means the ZIP64 one, zero included, and the Unix
// times of the extra fields are unsigned counts (2099 is not 1963).
TEST(ZipWalkerTest, SizesAndTimesOfZip64AndUnixExtras) {
  murvex::testing::ScratchDir dir("zip");
  // -fz makes zip write ZIP64 fields even for these tiny files. The times are set before zipping,
  // and f gets one beyond 2^31 - 1 seconds, where a signed 32-bit reading would go wrong.
  ASSERT_TRUE(testing::Sh(dir.path(),
                          "mkdir d && : > empty && echo data > f && touch -d @1614953220 d empty && "
                          "touch -d '2099-12-31 23:59:30 UTC' f && zip -q -fz fz.zip d empty f"));
  // The script first proves its own fixture: it asserts that the 32-bit sizes are saturated and
  // that Python reads 0, 0 and 5 bytes, so the test cannot pass on an archive without ZIP64 sizes.
  // In unix.zip the MS-DOS date is in 2000, so falling back to it would show. The old and pkware
  // fields put a zero before the 2099 time, so taking the wrong one of the two gives 0.
  ASSERT_TRUE(Python(dir.path(), R"(
import struct, zipfile
raw = open("fz.zip", "rb").read()
at = raw.index(b"PK\x01\x02")
while at >= 0:  # every record saturates its 32-bit size
    assert struct.unpack_from("<I", raw, at + 24)[0] == 0xFFFFFFFF
    at = raw.find(b"PK\x01\x02", at + 4)
for i in zipfile.ZipFile("fz.zip").infolist():
    assert i.file_size == {"d/": 0, "empty": 0, "f": 5}[i.filename], i
t2099 = 4102444799
with zipfile.ZipFile("unix.zip", "w") as z:
    for name, extra in [("old", struct.pack("<HHII", 0x5855, 8, 0, t2099)),
                        ("pkware", struct.pack("<HHIIHH", 0x000d, 12, 0, t2099, 0, 0)),
                        ("ut", struct.pack("<HHBI", 0x5455, 5, 1, t2099))]:
        i = zipfile.ZipInfo(name, (2000, 1, 2, 3, 4, 6))
        i.extra = extra
        z.writestr(i, b"")
)"));
  // Both archives append to one list, so the final comparison checks order and number of entries
  // as well as their values.
  std::vector<std::string> got;
  for (const char* file : {"fz.zip", "unix.zip"}) {
    WalkStatus s = WalkZip(dir.Path(file), [&](const Entry& e) {
      got.push_back(e.name + " " + std::to_string(e.size) + " " + std::to_string(e.mtime));
      return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << file << ": " << s.message();
  }
  // 4102444799 is an odd second, which the two-second MS-DOS time cannot hold, so it must come
  // from the extra field. Read as signed it would be 4102444799 - 2^32 = -192522497, a date in
  // 1963.
  EXPECT_EQ(got, (std::vector<std::string>{"d/ 0 1614953220", "empty 0 1614953220",
                                           "f 5 4102444770", "old 0 4102444799",
                                           "pkware 0 4102444799", "ut 0 4102444799"}));
}

// A directory larger than the reader's buffer of 1 MiB: records that
// straddle its refills, and damage in the last record, which must still
// stop the walk before the first visit.
TEST(ZipWalkerTest, DirectoryLargerThanTheBuffer) {
  murvex::testing::ScratchDir dir("zip");
  // A record takes 46 fixed bytes plus its name, on average 5 + 99.5, so 9000 of them come to
  // about 1.35 million bytes, past the 1048576 of the buffer. Names hold only digits and x, so the
  // last signature found is truly that of the last record.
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
  // Rebuilds the names by the script's own rule: i = 201 gives "00201x". Five digits and the
  // terminator fit the 8 bytes of n.
  for (int i = 0; i < 9000; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "%05d", i);
    want.names.push_back(n + std::string(i % 200, 'x'));
  }
  EXPECT_EQ(Walk(dir.Path("big.zip")), want);
  // The 8999 sound records before the damaged one must not be visited, and the empty entry name
  // places the failure in the directory.
  EXPECT_EQ(Walk(dir.Path("badlast.zip")), (Walked{{}, "zip: not a valid zip file", ""}));
}

}  // namespace
}  // namespace murvex::archive
