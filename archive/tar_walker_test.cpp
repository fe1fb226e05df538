// Tar headers that real producers write rarely or never: numbers in base
// 256, records that lie about their lengths, damaged blocks. The common
// formats are covered through the lister's tests.
#include "archive/tar_walker.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/decompressors.h"
#include "archive/file_source.h"
#include "archive/testing/fixtures.h"
#include "archive/testing/walk_checks.h"
#include "archive/testing/memory_source.h"
#include "base/testing/file_util.h"
#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

using testing::MemorySource;
using testing::Python;

// What one walk showed: a line for each visited entry, in order, and the error that ended it,
// empty on success. Entries visited before an error stay in the list.
struct Walked {
  std::vector<std::string> entries;
  std::string error;
  bool operator==(const Walked&) const = default;
};

void PrintTo(const Walked& w, std::ostream* os) {
  for (const auto& e : w.entries) *os << "\n  " << e;
  *os << "\n  error: " << w.error;
}

Walked Walk(ByteSource& src) {
  Walked w;
  WalkStatus s = WalkTarStream(src, [&](const Entry& e) {
    // The numbers need at most 52 bytes: 8 hex digits, twice 20 characters for the lowest int64,
    // three spaces and the ending zero. The name is added outside the buffer, so 300 characters
    // are not cut.
    char line[80];
    std::snprintf(line, sizeof line, "%08" PRIx32 " %" PRId64 " %" PRId64 " ", e.mode, e.size,
                  e.mtime);
    w.entries.push_back(line + e.name);
    return Status::Ok();
  });
  if (!s.ok()) {
    w.error = s.message();
    EXPECT_EQ(s.stage(), WalkStage::kNext);
  }
  return w;
}

// Walks the file both by seeking and through a source that cannot seek;
// both must agree.
Walked WalkFile(const std::string& path) {
  Result<std::unique_ptr<ByteSource>> file = OpenFileSource(path);
  EXPECT_TRUE(file.ok());
  // ASSERT_TRUE cannot be used in a function that returns a value. The empty Walked matches no
  // case below, as each wants at least one entry.
  if (!file.ok()) return {};
  const Walked seeking = Walk(*file.value());
  // A read returns at most 1000 bytes, which is not a multiple of the 512-byte block, so a larger
  // request comes back short and can end inside a header.
  MemorySource mem(murvex::testing::ReadFile(path).value_or(""));
  EXPECT_EQ(Walk(mem), seeking) << "read through";
  return seeking;
}

TEST(TarWalkerTest, OddHeaders) {
  murvex::testing::ScratchDir dir("tar");
  // v7.tar has its checksum computed again after the magic is cleared, with the checksum's own 8
  // bytes counted as spaces (8 * 32); otherwise it would fail on the sum.
  ASSERT_TRUE(Python(dir.path(), R"(
import io, tarfile
def tar(path, fmt, entries, raw=b""):
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w", format=fmt) as t:
        for name, kw in entries:
            i = tarfile.TarInfo(name)
            for k, v in kw.items():
                setattr(i, k, v)
            t.addfile(i)
    open(path, "wb").write(raw + buf.getvalue())
# GNU writes numbers that do not fit the octal field in base 256.
tar("b256.tar", tarfile.GNU_FORMAT, [("future", dict(mtime=2**40)), ("past", dict(mtime=-1000)),
                                      ("uid", dict(uid=2**40, mode=0o640))])
tar("pax.tar", tarfile.PAX_FORMAT, [("frac", dict(pax_headers={"mtime": "-1.5"})),
                                     ("n" * 300, dict(mtime=7))])
tar("v7.tar", tarfile.USTAR_FORMAT, [("plain", dict(mtime=5))])
raw = bytearray(open("v7.tar", "rb").read())
raw[257:265] = b"\0" * 8  # no magic: an old v7 header
raw[148:156] = b"%06o\0 " % (sum(raw[:148]) + 8 * 32 + sum(raw[156:512]))
open("v7.tar", "wb").write(raw)
# Some old writers summed the header's bytes as signed chars.
tar("signed.tar", tarfile.USTAR_FORMAT, [("caf\u00e9", dict(mtime=5))])
raw = bytearray(open("signed.tar", "rb").read())
raw[148:156] = b" " * 8
signed = sum(b - 256 if b > 127 else b for b in raw[:512])
raw[148:156] = b"%06o\0 " % signed
open("signed.tar", "wb").write(raw)
)"));
  // Modes are in hex: 0644 is 1a4 and 0640 is 1a0. The octal mtime has 11 digits, up to
  // 8589934591, so 2**40 and -1000 need base 256. A time of -1.5 rounds down to -2, not towards
  // zero. In signed.tar the accented letter is two bytes above 127, which makes the signed sum 512
  // less than the unsigned one.
  const struct {
    const char* file;
    Walked want;
  } cases[] = {
      {"b256.tar",
       {{"000001a4 0 1099511627776 future", "000001a4 0 -1000 past", "000001a0 0 0 uid"}, ""}},
      {"pax.tar", {{"000001a4 0 -2 frac", "000001a4 0 7 " + std::string(300, 'n')}, ""}},
      {"v7.tar", {{"000001a4 0 5 plain"}, ""}},
      {"signed.tar", {{"000001a4 0 5 caf\u00e9"}, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(WalkFile(dir.Path(c.file)), c.want);
  }
}

TEST(TarWalkerTest, DamageAndLiesStopTheWalk) {
  murvex::testing::ScratchDir dir("tar");
  // The flipped bit in checksum.tar turns the name's b into c under an unchanged sum. The record
  // in badpax.tar claims 999 bytes but has 11. In hugepax.tar the claimed size alone must be
  // refused, since trying to read it would end in an unexpected EOF. meta-last.tar keeps the pax
  // header and its data block, 1024 bytes, and loses the entry's own header.
  ASSERT_TRUE(Python(dir.path(), R"(
import io, tarfile
def one(name="a", size=0, pax=None):
    i = tarfile.TarInfo(name); i.mtime = 0; i.size = size
    if pax: i.pax_headers = pax
    return i.tobuf(tarfile.PAX_FORMAT if pax else tarfile.USTAR_FORMAT)
end = b"\0" * 1024
first = one("first")
open("terabyte.tar", "wb").write(first + one("tb", pax={"size": str(10**12)}) + b"x" * 2048 + end)
bad = bytearray(one("bad")); bad[0] ^= 1
open("checksum.tar", "wb").write(first + bytes(bad) + end)
open("after-end.tar", "wb").write(first + b"\0" * 512 + one("after"))
open("one-zero.tar", "wb").write(first + b"\0" * 512)
open("no-end.tar", "wb").write(first)
open("short.tar", "wb").write(first + one("short")[:300])
# A pax record that claims more than there is, and one that claims a
# length nobody would store.
rec = b"999 path=x\n"
h = tarfile.TarInfo("././@PaxHeader"); h.type = tarfile.XHDTYPE; h.size = len(rec)
open("badpax.tar", "wb").write(first + h.tobuf(tarfile.USTAR_FORMAT) + rec.ljust(512, b"\0") + one("x") + end)
h.size = 10**9
open("hugepax.tar", "wb").write(first + h.tobuf(tarfile.USTAR_FORMAT) + end)
# An extended header with no entry after it.
open("meta-last.tar", "wb").write(first + one("l", pax={"path": "p"})[:1024])
# Pax numbers: any count of digits, but no value past 2^63 - 1.
for name, pax in [("over", {"size": "9999999999999999999"}), ("max", {"size": str(2**63 - 1)}),
                  ("zeros", {"size": "0" * 30}), ("real", {"GNU.sparse.realsize": str(2**64)}),
                  ("late", {"mtime": "-9223372036854775808.5"}),
                  ("early", {"mtime": "-9223372036854775807.5"})]:
    open("pax-%s.tar" % name, "wb").write(first + one(name, pax=pax) + end)
)"));
  // Every archive starts with this good entry, which must be visited whatever follows. The stream
  // may end after it with one zero block or none, but a header after a single zero block is an
  // error.
  const std::string first = "000001a4 0 0 first";
  // An entry is visited before its data is skipped, so terabyte.tar and pax-max.tar list it and
  // only then meet the end. Rounding the largest size, 2^63 - 1, up to whole blocks would give
  // 2^63, which overflows int64_t. Fractional times round down: -9223372036854775807.5 becomes
  // -2^63, which still fits, while half a second below -2^63 does not.
  const struct {
    const char* file;
    Walked want;
  } cases[] = {
      {"terabyte.tar", {{first, "000001a4 1000000000000 0 tb"}, "unexpected EOF"}},
      {"checksum.tar", {{first}, "tar: invalid header"}},
      {"after-end.tar", {{first}, "tar: invalid header"}},
      {"one-zero.tar", {{first}, ""}},
      {"no-end.tar", {{first}, ""}},
      {"short.tar", {{first}, "unexpected EOF"}},
      {"badpax.tar", {{first}, "tar: invalid pax record"}},
      {"hugepax.tar", {{first}, "tar: header record too large"}},
      {"meta-last.tar", {{first}, "unexpected EOF"}},
      {"pax-over.tar", {{first}, "tar: numeric field out of range"}},
      {"pax-max.tar", {{first, "000001a4 9223372036854775807 0 max"}, "unexpected EOF"}},
      {"pax-zeros.tar", {{first, "000001a4 0 0 zeros"}, ""}},
      {"pax-real.tar", {{first}, "tar: numeric field out of range"}},
      {"pax-late.tar", {{first}, "tar: numeric field out of range"}},
      {"pax-early.tar", {{first, "000001a4 0 -9223372036854775808 early"}, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(WalkFile(dir.Path(c.file)), c.want);
  }
}

TEST(TarWalkerTest, VisitErrorStopsTheWalk) {
  // Two zero blocks are a complete, empty tar: no entry is visited, so the failing visitor leaves
  // the walk successful.
  MemorySource src(std::string(1024, '\0'));
  EXPECT_TRUE(WalkTarStream(src, [](const Entry&) { return Status(Error{"never called"}); }).ok());
  murvex::testing::ScratchDir dir("tar");
  ASSERT_TRUE(Python(dir.path(), R"(
import tarfile
with tarfile.open("two.tar", "w") as t:
    for n in ["a", "b"]:
        t.addfile(tarfile.TarInfo(n))
)"));
  // With two entries, a walk that went on after the first error would show as a second call.
  Result<std::unique_ptr<ByteSource>> file = OpenFileSource(dir.Path("two.tar"));
  ASSERT_TRUE(file.ok());
  testing::ExpectStopsAtTheFirstVisit(
      [&](const Visitor& visit) { return WalkTarStream(*file.value(), visit); });
}

// A tar in a file, plain or through a decompressor: each error with its
// stage, the decompressor's end of stream checked after the tar's end.
TEST(TarWalkerTest, FileWalkStages) {
  murvex::testing::ScratchDir dir("tar");
  ASSERT_TRUE(Python(dir.path(), R"(
import gzip, io, tarfile
buf = io.BytesIO()
with tarfile.open(fileobj=buf, mode="w") as t:
    t.addfile(tarfile.TarInfo("a"))
open("a.tar", "wb").write(buf.getvalue())
open("a.tar.gz", "wb").write(gzip.compress(buf.getvalue()))
open("trailing.tar.gz", "wb").write(gzip.compress(buf.getvalue()) + b"junk")
open("bad.tar.gz", "wb").write(b"not gzip at all")
open("bad.tar", "wb").write(b"x" * 512)
)"));
  // In trailing.tar.gz the junk is taken for another gzip header, but only after the tar's end, so
  // its entry is counted and the stage is kNext. In bad.tar.gz the same codec error comes before
  // the tar is read, so it is kArchive and has the prefix.
  const struct {
    const char* file;
    Walker walk;
    int entries;
    std::optional<WalkStage> stage;
    std::string error;
  } cases[] = {
      {"a.tar", WalkTar<nullptr>, 1, std::nullopt, ""},
      {"a.tar.gz", WalkTar<NewGzipSource>, 1, std::nullopt, ""},
      {"missing.tar", WalkTar<nullptr>, 0, WalkStage::kOpen,
       "open " + dir.Path("missing.tar") + ": no such file or directory"},
      {"missing.tar", WalkTar<NewGzipSource>, 0, WalkStage::kOpen,
       "open " + dir.Path("missing.tar") + ": no such file or directory"},
      {"bad.tar.gz", WalkTar<NewGzipSource>, 0, WalkStage::kArchive,
       "wrapping file reader: gzip: invalid header"},
      {"bad.tar", WalkTar<nullptr>, 0, WalkStage::kNext, "tar: invalid header"},
      {"trailing.tar.gz", WalkTar<NewGzipSource>, 1, WalkStage::kNext, "gzip: invalid header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    int entries = 0;
    WalkStatus s = c.walk(dir.Path(c.file), [&](const Entry&) {
      ++entries;
      return Status::Ok();
    });
    EXPECT_EQ(entries, c.entries);
    // stage() and message() may only be called on an error, so a mismatch has to end the test
    // here, not just be recorded.
    ASSERT_EQ(s.ok(), !c.stage.has_value());
    if (c.stage) {
      EXPECT_EQ(s.stage(), *c.stage);
      EXPECT_EQ(s.message(), c.error);
    }
  }
}

}  // namespace
}  // namespace murvex::archive
