// RAR fixtures are built byte by byte (no RAR producer is free software),
// and each one is read back by python3-rarfile in the fixture script, which
// asserts the names and sizes this walker must report.
#include "archive/rar_walker.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive/testing/fixtures.h"
#include "archive/testing/walk_checks.h"
#include "archive/testing/syscall_count.h"
#include "base/testing/scratch_dir.h"

namespace murvex::archive {
namespace {

using testing::Python;
using testing::ScopedTimeZone;

// Block builders for both formats, and rarfile to check what they made.
const char kBuilders[] = R"(
import struct, zlib, rarfile
def vint(n):
    out = b""
    while True:
        b, n = n & 0x7F, n >> 7
        if not n:
            return out + bytes([b])
        out += bytes([b | 0x80])
def block5(type_, flags, body, extra=b"", data=b""):
    f = flags | (1 if extra else 0) | (2 if data else 0)
    h = vint(type_) + vint(f) + (vint(len(extra)) if extra else b"") + (vint(len(data)) if data else b"") + body + extra
    h = vint(len(h)) + h
    return struct.pack("<I", zlib.crc32(h)) + h + data
SIG5 = b"Rar!\x1a\x07\x01\x00"
MAIN5 = block5(1, 0, vint(0))
END5 = block5(5, 0, vint(0))
def file5(name, attr, host, size, mtime=None, isdir=False, unknown=False, data=b"", filetime=None, flags=0):
    ff = (1 if isdir else 0) | (2 if mtime is not None else 0) | (8 if unknown else 0)
    body = vint(ff) + vint(size) + vint(attr) + (struct.pack("<I", mtime) if mtime is not None else b"")
    body += vint(0) + vint(host) + vint(len(name)) + name
    extra = b""
    if filetime is not None:
        rec = vint(3) + vint(2) + struct.pack("<Q", filetime)
        extra = vint(len(rec)) + rec
    return block5(2, flags, body, extra, data)
SIG4 = b"Rar!\x1a\x07\x00"
def block4(type_, flags, body, data=b""):
    h = struct.pack("<BHH", type_, flags, 7 + len(body)) + body
    return struct.pack("<H", zlib.crc32(h) & 0xFFFF) + h + data
MAIN4 = block4(0x73, 0, b"\0" * 6)
END4 = block4(0x7B, 0x4000, b"")
def dos(y, mo, d, h, mi, s):
    return (((y - 1980) << 9 | mo << 5 | d) << 16) | (h << 11 | mi << 5 | s // 2)
def file4(name, attr, host, size, when, flags=0, data=b"", high=None):
    body = struct.pack("<IIBIIBBHI", len(data), size, host, 0, when, 29, 0x30, len(name), attr)
    if high is not None:
        flags |= 0x100
        body += struct.pack("<II", 0, high)
    return block4(0x74, flags | 0x8000, body + name, data)
def check(path, want):
    got = [(i.filename.rstrip("/"), i.file_size) for i in rarfile.RarFile(path).infolist()]
    assert got == want, (got, want)
)";

// Result of one walk in a form that a single comparison can check. Entries visited before a
// failure stay in the list, so a test can check both what was listed and how the walk ended.
struct Walked {
  // One line for each visited entry, in visit order: mode as eight hex digits, size, time in
  // seconds, zone, then the name.
  std::vector<std::string> entries;
  // Empty after a walk that succeeded.
  std::string error;
  std::optional<WalkStage> stage;  // where the walk failed
};

// Runs WalkRar with a visitor that accepts each entry and turns it into text.
Walked Walk(const std::string& path) {
  Walked w;
  WalkStatus s = WalkRar(path, [&](const Entry& e) {
    // Holds the part before the name. Its longest form is 8 hex digits, two 20-character numbers,
    // "local", four blanks and the final NUL, 58 bytes in all. The name is appended outside the
    // buffer, so its length does not matter.
    char line[64];
    std::snprintf(line, sizeof line, "%08" PRIx32 " %" PRId64 " %" PRId64 " %s ", e.mode, e.size,
                  e.mtime, e.zone == TimeZone::kUtc ? "utc" : "local");
    w.entries.push_back(line + e.name);
    return Status::Ok();
  });
  // The stage is set on failure alone, so a walk that succeeds leaves it empty and cannot match an
  // expected stage by accident.
  if (!s.ok()) w.error = s.message(), w.stage = s.stage();
  return w;
}

TEST(RarWalkerTest, Rar5HeadersByHostSystem) {
  murvex::testing::ScratchDir dir("rar");
  // Times are given as absolute seconds or as a FILETIME, so no time zone has to be set here. The
  // FILETIME counts 100 ns steps from 1601: 132593868200000000 / 10^7 - 11644473600 = 1614913220.
  // The body is built once and written twice, so both files hold the same headers.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
body = (MAIN5 +
    file5(b"docs", 0o40755, 1, 0, mtime=1614953220, isdir=True) +
    file5(b"docs/a.txt", 0o100644, 1, 1234, mtime=1614953220, data=b"packed data") +
    file5(b"run", 0o104755, 1, 9, mtime=1614953220, data=b"x") +
    file5(b"link", 0o120777, 1, 5, mtime=1614953220) +
    file5(b"all", 0o7777, 1, 0, mtime=1614953220) +
    file5(b"Win/RO.TXT", 0x21, 0, 7, filetime=132593868200000000) +
    file5(b"Win", 0x10, 0, 0, isdir=True, filetime=132593868200000000) +
    file5(b"stream", 0o100600, 1, 0, unknown=True, mtime=0) + END5)
open("a.rar", "wb").write(SIG5 + body)
open("sfx.rar", "wb").write(b"MZ self-extractor stub" * 100 + SIG5 + body)
check("a.rar", [("docs", 0), ("docs/a.txt", 1234), ("run", 9), ("link", 5), ("all", 0),
                ("Win/RO.TXT", 7), ("Win", 0), ("stream", 0)])
)"));
  const Walked w = Walk(dir.Path("a.rar"));
  EXPECT_EQ(w.error, "");
  // A self-extractor's stub in front changes nothing.
  EXPECT_EQ(Walk(dir.Path("sfx.rar")).entries, w.entries);
  // Low bits are the permissions (0o755 is 1ed) and high bits the kind: 80000000 directory,
  // 08000000 symlink, 00800000 setuid. "all" has setuid, setgid and sticky together, which makes
  // 00d00000. The Windows entries carry attributes instead: the read-only bit in 0x21 gives 0444
  // (124), and a directory gets 0777. "docs/a.txt" shows 1234 although 11 bytes are stored.
  // "stream" has a stored size of 0, but its unknown-size flag must turn that into -1.
  EXPECT_EQ(w.entries, (std::vector<std::string>{
                           "800001ed 0 1614953220 local docs",
                           "000001a4 1234 1614953220 local docs/a.txt",
                           "008001ed 9 1614953220 local run",
                           "080001ff 5 1614953220 local link",
                           "00d001ff 0 1614953220 local all",
                           "00000124 7 1614913220 local Win/RO.TXT",
                           "800001ff 0 1614913220 local Win",
                           "00000180 -1 0 local stream",
                       }));
}

// Headers longer than the read window's fill, and a RAR 5 header longer
// than the window itself, between data areas that shrink the window.
TEST(RarWalkerTest, LongHeadersBetweenLargeEntries) {
  murvex::testing::ScratchDir dir("rar");
  // The longest RAR 4 name is 60000 rather than 100000 because block4 packs the header length into
  // 16 bits: 7 + 25 + 60000 = 60032 still fits under 65535.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
pad = b"d" * 300000
open("long5.rar", "wb").write(SIG5 + MAIN5 +
    file5(b"a", 0o100644, 1, 1, mtime=0, data=pad) + file5(b"m" * 10000, 0o100644, 1, 2, mtime=0, data=pad) +
    file5(b"l" * 100000, 0o100644, 1, 3, mtime=0, data=pad) + file5(b"z", 0o100644, 1, 4, mtime=0) + END5)
open("long4.rar", "wb").write(SIG4 + MAIN4 +
    file4(b"a", 0o100644, 3, 1, 0, data=pad) + file4(b"m" * 10000, 0o100644, 3, 2, 0, data=pad) +
    file4(b"l" * 60000, 0o100644, 3, 3, 0, data=pad) + file4(b"z", 0o100644, 3, 4, 0) + END4)
check("long5.rar", [("a", 1), ("m" * 10000, 2), ("l" * 100000, 3), ("z", 4)])
check("long4.rar", [("a", 1), ("m" * 10000, 2), ("l" * 60000, 3), ("z", 4)])
)"));
  for (const auto& [file, longest] : {std::pair{"long5.rar", 100000}, {"long4.rar", 60000}}) {
    SCOPED_TRACE(file);
    std::vector<std::string> names;
    // Collects name and size alone; modes and times are checked by the tests by host system.
    WalkStatus s = WalkRar(dir.Path(file), [&](const Entry& e) {
      names.push_back(e.name + " " + std::to_string(e.size));
      return Status::Ok();
    });
    EXPECT_TRUE(s.ok()) << s.message();
    // The sizes 1 to 4 differ, so a header read from the wrong offset or paired with another name
    // would show up here.
    EXPECT_EQ(names, (std::vector<std::string>{"a 1", std::string(10000, 'm') + " 2",
                                               std::string(longest, 'l') + " 3", "z 4"}));
  }
}

TEST(RarWalkerTest, Rar4HeadersByHostSystem) {
  ScopedTimeZone tz("IST-5:30");  // MS-DOS times are local wall times
  murvex::testing::ScratchDir dir("rar");
  // The name in uni is a plain form, a NUL, then the Unicode form, which flag 0x200 announces.
  // Each flag byte there holds four two-bit codes, highest first, and code 2 means a whole UTF-16
  // unit follows: 0xaa covers the four letters before the last, 0x80 covers the "e". The last two
  // entries set the high half of the size: 1 * 2^32 + 0x2A05F200 = 5000000000, while all ones in
  // both halves means unknown.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
t = dos(2021, 3, 5, 14, 7, 0)
uni = b"plain\0" + b"\x00" + b"\xaa" + "na\u00efv".encode("utf-16-le") + b"\x80" + "e".encode("utf-16-le")
body = (MAIN4 +
    file4(b"DIR", 0x10, 2, 0, t, flags=0xE0) +
    file4(b"DIR\\RO.TXT", 0x21, 2, 1234, t, data=b"packed") +
    file4(b"unix/run.sh", 0o104755, 3, 9, t) +
    file4(b"dos.txt", 0x20, 0, 3, t) +
    file4(uni, 0o100644, 3, 1, t, flags=0x200) +
    file4(b"unknown", 0o100644, 3, 0xFFFFFFFF, t, high=0xFFFFFFFF) +
    file4(b"big", 0o100644, 3, 0x2A05F200, t, high=1) + END4)
open("b.rar", "wb").write(SIG4 + body)
check("b.rar", [("DIR", 0), ("DIR/RO.TXT", 1234), ("unix/run.sh", 9), ("dos.txt", 3),
                ("na\u00efve", 1), ("unknown", 0xFFFFFFFFFFFFFFFF), ("big", 5000000000)])
)"));
  const Walked w = Walk(dir.Path("b.rar"));
  EXPECT_EQ(w.error, "");
  // A POSIX zone of -5:30 lies east of Greenwich, so 14:07:00 local is 08:37:00 UTC, or 1614953220
  // - 19800 = 1614933420. Backslashes in the stored name come out as slashes, the Unicode name
  // wins over "plain", and the unknown size is -1 where rarfile gives 2^64 - 1.
  EXPECT_EQ(w.entries, (std::vector<std::string>{
                           "800001ff 0 1614933420 local DIR",
                           "00000124 1234 1614933420 local DIR/RO.TXT",
                           "008001ed 9 1614933420 local unix/run.sh",
                           "00000020 3 1614933420 local dos.txt",
                           "000001a4 1 1614933420 local na\u00efve",
                           "000001a4 -1 1614933420 local unknown",
                           "000001a4 5000000000 1614933420 local big",
                       }));
}

TEST(RarWalkerTest, FaultsStopTheWalkAfterTheEntriesBefore) {
  murvex::testing::ScratchDir dir("rar");
  // Byte 5 of the bad block is its type, after four CRC bytes and a one-byte length. Flipping it
  // leaves the length intact, so the header is read whole and fails on its checksum. Cutting 50
  // bytes off cut.rar removes half of the last entry's data and leaves its header complete.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
ok = file5(b"ok", 0o100644, 1, 1, mtime=0)
bad = bytearray(file5(b"bad", 0o100644, 1, 1, mtime=0)); bad[5] ^= 1
open("crc.rar", "wb").write(SIG5 + MAIN5 + ok + bytes(bad) + END5)
open("split.rar", "wb").write(SIG5 + MAIN5 + ok + file5(b"part", 0o100644, 1, 9, mtime=0, data=b"x", flags=0x10) + END5)
open("cut.rar", "wb").write(SIG5 + MAIN5 + ok + file5(b"cut", 0o100644, 1, 9, mtime=0, data=b"x" * 100)[:-50])
open("enc.rar", "wb").write(SIG5 + block5(4, 0, vint(0) + vint(0) + b"\x0f" + b"s" * 16) + ok + END5)
open("enc4.rar", "wb").write(SIG4 + block4(0x73, 0x80, b"\0" * 6) + END4)
open("nosig.rar", "wb").write(b"no signature in here" * 10)
)"));
  const std::string ok = "000001a4 1 0 local ok";
  // In the split and cut cases the faulty entry itself is listed: its header is good, and the
  // error comes after the visit, when its data is to be passed. A bad CRC is found before the
  // visit, so that entry is absent.
  const struct {
    const char* file;
    std::vector<std::string> entries;
    const char* error;
    WalkStage stage;
  } cases[] = {
      {"crc.rar", {ok}, "rar: bad header CRC", WalkStage::kNext},
      {"split.rar",
       {ok, "000001a4 9 0 local part"},
       "rar: entry continues in the next volume",
       WalkStage::kNext},
      {"cut.rar", {ok, "000001a4 9 0 local cut"}, "unexpected EOF", WalkStage::kNext},
      {"enc.rar", {}, "rar: headers are encrypted", WalkStage::kNext},
      {"enc4.rar", {}, "rar: headers are encrypted", WalkStage::kNext},
      {"nosig.rar", {}, "rar: RAR signature not found", WalkStage::kArchive},
      {"missing.rar", {}, "", WalkStage::kOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Walked w = Walk(dir.Path(c.file));
    EXPECT_EQ(w.entries, c.entries);
    EXPECT_EQ(w.stage, c.stage);
    // The system's message contains the scratch path, which the table cannot know, so it is put
    // together here. No fixture creates missing.rar.
    if (c.stage == WalkStage::kOpen) {
      EXPECT_EQ(w.error, "open " + dir.Path(c.file) + ": no such file or directory");
    } else {
      EXPECT_EQ(w.error, c.error);
    }
  }
}

// The visitor's error ends the walk and comes back as it is, told apart
// from the walker's own, in both formats.
TEST(RarWalkerTest, VisitErrorStopsTheWalk) {
  murvex::testing::ScratchDir dir("rar");
  // Two entries are needed: with one, a walker that ignored the visitor's error would have no
  // second visit to give it away.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
open("two4.rar", "wb").write(SIG4 + MAIN4 + file4(b"a", 0o100644, 3, 1, 0) + file4(b"b", 0o100644, 3, 1, 0) + END4)
open("two5.rar", "wb").write(SIG5 + MAIN5 + file5(b"a", 0o100644, 1, 1, mtime=0) + file5(b"b", 0o100644, 1, 1, mtime=0) + END5)
)"));
  for (const char* file : {"two4.rar", "two5.rar"}) {
    SCOPED_TRACE(file);
    testing::ExpectStopsAtTheFirstVisit(
        [&](const Visitor& visit) { return WalkRar(dir.Path(file), visit); });
  }
}

// A walk over headers side by side costs a few reads of the file in all,
// not a read or a look at the time zone per entry: mktime stats
// /etc/localtime on every call when TZ is unset, as it is for most users.
TEST(RarWalkerTest, HeadersAndLocalTimesCostNoSystemCallEach) {
  murvex::testing::ScratchDir dir("rar");
  // No entry has data, so the headers lie side by side. Year, month, day and hour change from one
  // RAR 4 entry to the next, so remembering the last converted time would not be enough. Days stop
  // at 28 to be valid in every month.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
files = [file4(b"dir/f%05d" % i, 0o100644, 3, i, dos(2000 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, 0, 0))
         for i in range(3000)]
open("many4.rar", "wb").write(SIG4 + MAIN4 + b"".join(files) + END4)
files = [file5(b"dir/f%05d" % i, 0o100644, 1, i, mtime=i) for i in range(3000)]
open("many5.rar", "wb").write(SIG5 + MAIN5 + b"".join(files) + END5)
)"));
  for (const char* file : {"many4.rar", "many5.rar"}) {
    SCOPED_TRACE(file);
    const std::string path = dir.Path(file);
    const long calls = testing::CountSystemCalls([&] {
      // TZ is removed within the measured function, and tzset makes the C library take up the
      // change before the walk converts its first time.
      unsetenv("TZ");
      tzset();
      int n = 0;
      WalkStatus s = WalkRar(path, [&](const Entry&) {
        ++n;
        return Status::Ok();
      });
      // Reports a failed or incomplete walk through the exit status; _exit ends the process at
      // once, without running exit handlers.
      if (!s.ok() || n != 3000) _exit(3);
    });
    // A walk has to open its file at the least, so a count below 1 would mean that nothing was
    // measured.
    EXPECT_GE(calls, 1);
    // With 3000 entries, even one call per hundred entries would use up this limit.
    EXPECT_LE(calls, 30);
  }
}

// A data area that claims more than the file holds is caught at once,
// however large the claim: nothing is allocated or read for it.
TEST(RarWalkerTest, ClaimedDataBeyondTheFileIsTruncation) {
  murvex::testing::ScratchDir dir("rar");
  // Built by hand because block5 takes the data size from the bytes it is given. Here the header
  // claims 2^60 bytes and none follow. The CRC is computed over that claim, so the header passes
  // its check and the size is the one fault.
  ASSERT_TRUE(Python(dir.path(), std::string(kBuilders) + R"(
body = vint(0) + vint(1) + vint(0o644) + vint(0) + vint(1) + vint(4) + b"huge"
h = vint(2) + vint(2) + vint(1 << 60) + body
h = vint(len(h)) + h
open("huge.rar", "wb").write(SIG5 + MAIN5 + struct.pack("<I", zlib.crc32(h)) + h)
)"));
  const Walked w = Walk(dir.Path("huge.rar"));
  // The entry is visited before its data is stepped over, so it is listed despite the error. Its
  // header has no time field, which shows as 0.
  EXPECT_EQ(w.entries, (std::vector<std::string>{"000001a4 1 0 local huge"}));
  EXPECT_EQ(w.error, "unexpected EOF");
}

}  // namespace
}  // namespace murvex::archive
