// The archive lister, end to end below the command line: archives made by
// real producers in a scratch directory, listings compared byte for byte.
#include "internal_writers/archives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "archive/testing/fixtures.h"
#include "base/testing/capture.h"
#include "base/testing/file_util.h"
#include "base/testing/scratch_dir.h"
#include "diaglog/diaglog.h"

namespace murvex {
namespace {

using archive::testing::kSnappyFrameProgram;
using archive::testing::Python;
using archive::testing::ScopedTimeZone;
using archive::testing::Sh;
using murvex::testing::CaptureFd;
using murvex::testing::ScratchDir;

// Output and error are compared together, because a walk that fails still leaves a partial table
// in out.
struct Listing {
  std::string out;
  std::string error;  // empty on success
  bool operator==(const Listing&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup when a comparison fails. Without it
// the failure would show the object's raw bytes instead of a table whose columns can be compared
// by eye.
void PrintTo(const Listing& l, std::ostream* os) {
  *os << "\n--- out ---\n" << l.out << "--- error ---\n" << l.error << "\n";
}

// Runs the writer once with the given budget and collects both of its results: the bytes from the
// captured descriptor and the message of the returned status. The database name stands for no
// file, as the factory ignores that argument.
Listing ListWithBudget(std::string_view mime, const std::string& path, size_t budget) {
  Result<PreviewWriter> w = NewArchiveListerWithBudget("unused.mgc", mime, path, budget);
  EXPECT_TRUE(w.ok());
  // EXPECT_TRUE records a failure but carries on, so this return is what keeps value() from being
  // called on an error.
  if (!w.ok()) return {};
  Status status;
  Listing l;
  l.out = CaptureFd([&](int fd) {
    // The FdWriter lives only inside the callback and is flushed there, so that buffered rows
    // reach the descriptor while it is still being captured. The result of the flush is dropped;
    // the listing's error is taken from status alone.
    FdWriter out(fd);
    status = w.value()(out);
    (void)out.Flush();
  });
  if (!status.ok()) l.error = status.message();
  return l;
}

// The listing, rows held in memory; every listing here is made a second
// time with no memory for rows, the archive walked twice, and must be the
// same bytes and error.
Listing List(std::string_view mime, const std::string& path) {
  // The default budget keeps the rows of these small fixtures in memory, so this run takes the
  // single-walk path.
  const Listing once = ListWithBudget(mime, path, kListingBudget);
  // The path is opened afresh for this run, so it must give the same content again. A FIFO whose
  // content changes has to go through ListWithBudget directly.
  EXPECT_EQ(ListWithBudget(mime, path, 0), once) << "walked twice: " << path;
  return once;
}

// Without rows the time column keeps its starting width of 13. Pad fills to 13 + 3 = 16 but does
// not cut, and "Modification Time" has 17 characters, so "File Name" follows it with no space. The
// separator runs are each width plus one: 12, 5, 14 and 10 signs.
const char kEmptyTable[] =
    "Permissions   Size   Modification TimeFile Name\n"
    "============  =====  ==============  ==========  \n"
    "total 0\n";

// Heading and separator with the permission column at 11, the size column
// at size_width and the time column at 16, as most fixtures here have.
std::string Head(int size_width) {
  std::string h = "Permissions   Size";
  // The title is padded to the column width plus 3, less the 4 letters of "Size" itself: a width
  // of 6 gives 5 spaces. Widths below 4 do not occur in a listing, since that is where the column
  // starts.
  h.append(size_width + 3 - 4, ' ');
  // A time such as "2021-03-05 14:07" has 16 characters, so the 17 of the title are padded to 19,
  // which leaves two spaces, and the run of signs below it is 17 long.
  h += "Modification Time  File Name\n============  ";
  h.append(size_width + 1, '=');
  h += "  =================  ==========  \n";
  return h;
}

// The sizes stand on both sides of each choice SizeText makes: 9 and 10 for the plain byte form,
// 999 and 1000 for the unit, 9949 and 9950 for the decimal. INT64_MAX shows that the largest input
// still ends at EB, the last unit.
TEST(ArchiveColumnsTest, SizeText) {
  // Rounding happens twice. First to tenths, halves up: 9950 becomes 99.5 + 0.5 = 100 tenths, so
  // it is no longer below 10 and loses its decimal. Then to a whole number, halves to even: 10.5
  // gives 10 but 11.5 gives 12. The unit is chosen before either, so 999999 stays in kB and prints
  // as 1000.
  const struct {
    int64_t size;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {9, "9 B"},
      {10, "10 B"},
      {999, "999 B"},
      {1000, "1.0 kB"},
      {1234, "1.2 kB"},
      {9949, "9.9 kB"},
      {9950, "10 kB"},
      {10500, "10 kB"},
      {11500, "12 kB"},
      {999999, "1000 kB"},
      {1000000, "1.0 MB"},
      {734003200, "734 MB"},
      {1000000000000000000, "1.0 EB"},
      {INT64_MAX, "9.2 EB"},
      {-1, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text) << c.size;
}

// The flag part has no fixed width: no flag gives a single "-", and each flag that is set adds a
// letter. The text therefore grows from 10 characters to 12 with three flags, which is what can
// widen the permission column.
TEST(ArchiveColumnsTest, ModeString) {
  using namespace archive;
  // The last case sets the 13 highest bits, one for each flag letter, so its text spells the
  // letters in order from bit 31 down to bit 19. A letter moved or dropped in ModeString shows up
  // there.
  const struct {
    EntryMode mode;
    const char* text;
  } cases[] = {
      {0644, "-rw-r--r--"},
      {kModeDir | 0755, "drwxr-xr-x"},
      {kModeSymlink | 0777, "Lrwxrwxrwx"},
      {kModeSetuid | 0755, "urwxr-xr-x"},
      {kModeDir | kModeSticky | 0777, "dtrwxrwxrwx"},
      {kModeDevice | kModeCharDevice | 0620, "Dcrw--w----"},
      {kModeSetuid | kModeSetgid | 0755, "ugrwxr-xr-x"},
      {kModeSetuid | kModeSetgid | kModeSticky | 0755, "ugtrwxr-xr-x"},
      {0, "----------"},
      {0xFFF80000u | 0777, "dalTLDpSugct?rwxrwxrwx"},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeString(c.mode), c.text) << c.text;
}

TEST(ArchiveColumnsTest, TimeText) {
  // POSIX writes the offset with its sign reversed, as what must be added to local time to reach
  // UTC. The minus therefore puts local time ahead, and 14:07 in UTC becomes 19:37.
  ScopedTimeZone tz("IST-5:30");  // +05:30, no daylight saving, no tzdata needed
  using archive::TimeZone;
  // The value -1 shows that times before 1970 are dates like others and not errors. 2^40 gives a
  // year of five digits, since %04d is only a minimum width. At both ends of the 64-bit range the
  // year does not fit tm_year, the conversion returns null and the text is "-".
  const struct {
    int64_t t;
    TimeZone zone;
    const char* text;
  } cases[] = {
      {1614953220, TimeZone::kUtc, "2021-03-05 14:07"},
      {1614953220, TimeZone::kLocal, "2021-03-05 19:37"},
      {1609459199, TimeZone::kUtc, "2020-12-31 23:59"},  // seconds dropped, not rounded
      {-1, TimeZone::kUtc, "1969-12-31 23:59"},
      {archive::kZeroTime, TimeZone::kUtc, "0001-01-01 00:00"},
      {int64_t{1} << 40, TimeZone::kUtc, "36812-02-20 00:36"},
      {INT64_MAX, TimeZone::kUtc, "-"},
      {INT64_MIN, TimeZone::kLocal, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeText(c.t, c.zone), c.text) << c.t;
}

TEST(ArchiveListerTest, CompressedFileThatIsNoTarGetsOneLine) {
  ScratchDir dir("archives");
  ASSERT_TRUE(
      Sh(dir.path(), "echo hello | gzip > x.gz; cp x.gz x.tgz; echo hi | lz4 -q > x.tar.lz4"));
  // Each case fails one of the two conditions of ChooseArchiveKind. The gzip and bzip2 paths lack
  // ".tar.", while the lz4 path has it but comes with a longer MIME type, which is compared whole.
  const struct {
    const char* mime;
    std::string path;
  } cases[] = {
      {"application/gzip", dir.Path("x.tgz")},
      {"application/gzip", dir.Path("x.gz")},
      // Routed here by the table's substring match, but not one of the kinds.
      {"application/x-lz4+json", dir.Path("x.tar.lz4")},
      {"application/x-bzip2", "no-such-file.bz2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // No walker runs here, since the kind is chosen from the two strings alone. That is why the
    // bzip2 path, which names no file, succeeds like the others.
    EXPECT_EQ(List(c.mime, c.path), (Listing{std::string(c.mime) + " compressed file\n", ""}));
  }
}

// Host 3 means Unix, whose mode lies in the upper 16 bits of the external attributes. The patch
// finds the last central record by its signature, checks the name behind the 46 fixed bytes and
// rewrites the uncompressed size at offset 24. The data is still 3 bytes long, so "734 MB" can
// only come from the central directory.
TEST(ArchiveListerTest, UnixZip) {
  ScratchDir dir("archives");
  // The entries of a zip made on Unix; big.iso's size is then set in the
  // central directory alone, as for a large file, and read back by zipfile.
  ASSERT_TRUE(Python(dir.path(), R"(
import zipfile
entries = [("docs/", 0o40755, (2021, 3, 5, 14, 7, 0), b""),
           ("docs/readme.txt", 0o100644, (2021, 3, 5, 14, 7, 0), b"x" * 1234),
           ("bin/run.sh", 0o100755, (2021, 2, 11, 9, 30, 0), b"#!/bin/sh"),
           ("big.iso", 0o100644, (2020, 12, 31, 23, 59, 58), b"iso")]
with zipfile.ZipFile("u.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name, mode, when, data in entries:
        i = zipfile.ZipInfo(name, when)
        i.create_system = 3
        i.external_attr = mode << 16
        z.writestr(i, data)
raw = bytearray(open("u.zip", "rb").read())
at = raw.rindex(b"PK\x01\x02")
assert raw[at + 46:at + 53] == b"big.iso"
raw[at + 24:at + 28] = (734003200).to_bytes(4, "little")
open("u.zip", "wb").write(raw)
assert zipfile.ZipFile("u.zip").getinfo("big.iso").file_size == 734003200
)"));
  // The longest size texts, "1.2 kB" and "734 MB", have 6 characters, so the column is 6 wide and
  // each size is padded to 9. A single wide row moves the time column of the whole table.
  EXPECT_EQ(List("application/zip", dir.Path("u.zip")),
            (Listing{Head(6) + "drwxr-xr-x    0 B      2021-03-05 14:07   docs/\n"
                               "-rw-r--r--    1.2 kB   2021-03-05 14:07   docs/readme.txt\n"
                               "-rwxr-xr-x    9 B      2021-02-11 09:30   bin/run.sh\n"
                               "-rw-r--r--    734 MB   2020-12-31 23:59   big.iso\n"
                               "total 4\n",
                     ""}));
}

// The meaning of the external attributes depends on the host number stored beside them. Hosts 3
// and 19 carry a Unix mode in the upper half; for hosts 0, 11 and 14 the low MS-DOS bits count,
// 0x10 for a directory and 0x01 for read-only.
TEST(ArchiveListerTest, ZipModesByHostSystem) {
  ScratchDir dir("archives");
  ASSERT_TRUE(Python(dir.path(), R"(
import zipfile
entries = [(0, "DIR/", 0x10), (0, "RO.TXT", 0x21), (0, "RW.TXT", 0x20),
           (11, "NTFS-RO", 0x01), (14, "VFAT-DIR", 0x11),
           (3, "fifo", 0o10640 << 16), (3, "chr", 0o20620 << 16), (3, "blk", 0o60660 << 16),
           (3, "sock", 0o140755 << 16), (3, "link", 0o120777 << 16), (19, "mac", 0o104755 << 16),
           (3, "sticky/", 0o41777 << 16),
           (6, "hpfs", 0xFFFFFFFF), (6, "hpfs-dir/", 0)]
with zipfile.ZipFile("h.zip", "w") as z:
    for host, name, attr in entries:
        i = zipfile.ZipInfo(name, (2000, 1, 2, 3, 4, 6))
        i.create_system = host
        i.external_attr = attr
        z.writestr(i, b"")
)"));
  // The MS-DOS attribute 0x11 has both bits, hence "dr-xr-xr-x", while 0x21 and 0x20 differ only
  // in the read-only bit. For host 6 the attributes are ignored: even all ones give no
  // permissions, and the "d" of the last row comes from the slash that ends the name.
  EXPECT_EQ(List("application/zip", dir.Path("h.zip")),
            (Listing{Head(4) + "drwxrwxrwx    0 B    2000-01-02 03:04   DIR/\n"
                               "-r--r--r--    0 B    2000-01-02 03:04   RO.TXT\n"
                               "-rw-rw-rw-    0 B    2000-01-02 03:04   RW.TXT\n"
                               "-r--r--r--    0 B    2000-01-02 03:04   NTFS-RO\n"
                               "dr-xr-xr-x    0 B    2000-01-02 03:04   VFAT-DIR\n"
                               "prw-r-----    0 B    2000-01-02 03:04   fifo\n"
                               "Dcrw--w----   0 B    2000-01-02 03:04   chr\n"
                               "Drw-rw----    0 B    2000-01-02 03:04   blk\n"
                               "Srwxr-xr-x    0 B    2000-01-02 03:04   sock\n"
                               "Lrwxrwxrwx    0 B    2000-01-02 03:04   link\n"
                               "urwxr-xr-x    0 B    2000-01-02 03:04   mac\n"
                               "dtrwxrwxrwx   0 B    2000-01-02 03:04   sticky/\n"
                               "----------    0 B    2000-01-02 03:04   hpfs\n"
                               "d---------    0 B    2000-01-02 03:04   hpfs-dir/\n"
                               "total 14\n",
                     ""}));
}

TEST(ArchiveListerTest, ZipTimesFromExtraFieldsAreUtc) {
  ScratchDir dir("archives");
  // zip writes the MS-DOS time in the producer's zone and the exact instant
  // in an extended-timestamp field; without that field (-X) only the MS-DOS
  // time is left, read as UTC.
  ASSERT_TRUE(Sh(dir.path(),
                 "echo data > f && touch -d @1614953220 f && "
                 "TZ=JST-9 zip -q ut.zip f && TZ=JST-9 zip -q -X dos.zip f"));
  // Set only after zip has run, and different from both UTC and the producer's zone, so that a
  // time converted to local time would show. In New York's winter time the first file would read
  // 09:07 instead of 14:07.
  ScopedTimeZone tz("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(List("application/zip", dir.Path("ut.zip")).out,
            Head(4) + "-rw-r--r--    5 B    2021-03-05 14:07   f\ntotal 1\n");
  // The producer's clock was nine hours ahead of UTC, so zip stored 14:07 + 9 h = 23:07. Without
  // the extra field nothing in the archive tells the zone, and the nine hours stay in the listing.
  EXPECT_EQ(List("application/zip", dir.Path("dos.zip")).out,
            Head(4) + "-rw-r--r--    5 B    2021-03-05 23:07   f\ntotal 1\n");
}

TEST(ArchiveListerTest, Zip64AndClaimedSizesAreListedWithoutReadingData) {
  ScratchDir dir("archives");
  // zip -fz writes ZIP64 records; the bomb claims 5 GB for a few bytes of
  // deflate, its sizes only in its ZIP64 extra field.
  ASSERT_TRUE(
      Sh(dir.path(),
         "printf 'hello' > small && touch -d @1614953220 small && zip -q -fz z64.zip small"));
  // The slice takes off zlib's 2-byte header and 4-byte checksum, which leaves raw deflate data.
  // The 32-bit size fields hold 0xFFFFFFFF, the mark that sends a reader to the ZIP64 extra field.
  // The data inflates to 100,000 bytes, so a lister that unpacked it could not arrive at the
  // claimed 5,000,000,000.
  ASSERT_TRUE(Python(dir.path(), R"(
import struct, zipfile, zlib
data = zlib.compress(b"\0" * 100000)[2:-4]
name = b"bomb.bin"
z64 = struct.pack("<HHQQ", 1, 16, 5_000_000_000, len(data))
local = struct.pack("<IHHHHHIIIHH", 0x04034b50, 45, 0, 8, 0, 0x5221, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(z64)) + name + z64
cd = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 0x031e, 45, 0, 8, 0, 0x5221, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(z64), 0, 0, 0, 0o100644 << 16, 0) + name + z64
body = local + data
eocd = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 1, 1, len(cd), len(body), 0)
open("bomb.zip", "wb").write(body + cd + eocd)
assert zipfile.ZipFile("bomb.zip").getinfo("bomb.bin").file_size == 5_000_000_000
)"));
  // The -fz option forces ZIP64 records on a file of 5 bytes, so the wide fields are read here
  // with a value that would have fitted the narrow ones.
  EXPECT_EQ(List("application/zip", dir.Path("z64.zip")),
            (Listing{Head(4) + "-rw-r--r--    5 B    2021-03-05 14:07   small\ntotal 1\n", ""}));
  EXPECT_EQ(
      List("application/zip", dir.Path("bomb.zip")),
      (Listing{Head(6) + "-rw-r--r--    5.0 GB   2021-01-01 00:00   bomb.bin\ntotal 1\n", ""}));
}

TEST(ArchiveListerTest, ZipStopsAtTheFirstBadEntryAfterListingThoseBefore) {
  ScratchDir dir("archives");
  // The slice keeps only the 4 signature bytes, so the search finds the first local header after
  // the name "b.txt", which is that of c.txt. Overwriting it leaves the central directory whole:
  // the archive opens, and the fault shows only when the walk reaches that entry.
  ASSERT_TRUE(Python(dir.path(), R"(
import zipfile
def make(path, third):
    with zipfile.ZipFile(path, "w") as z:
        for name, method in [("a.txt", zipfile.ZIP_DEFLATED), ("b.txt", zipfile.ZIP_STORED),
                             ("c.txt", third), ("d.txt", zipfile.ZIP_STORED)]:
            i = zipfile.ZipInfo(name, (2022, 6, 1, 12, 0, 0))
            i.create_system = 3
            i.external_attr = 0o100644 << 16
            i.compress_type = method
            z.writestr(i, b"text")
make("lzma.zip", zipfile.ZIP_LZMA)  # method 14: not one the reader decodes
make("badlocal.zip", zipfile.ZIP_STORED)
raw = bytearray(open("badlocal.zip", "rb").read())
at = raw.index(b"PK\x03\x04c.txt"[:4], raw.index(b"b.txt") + 1)
raw[at:at + 4] = b"PK\x09\x09"
open("badlocal.zip", "wb").write(raw)
)"));
  // The row of d.txt is missing although that entry is sound, because the walk ends at the first
  // entry it cannot open. The total counts the rows written, not the entries in the directory.
  const std::string two_rows = Head(4) +
                               "-rw-r--r--    4 B    2022-06-01 12:00   a.txt\n"
                               "-rw-r--r--    4 B    2022-06-01 12:00   b.txt\n"
                               "total 2\n";
  // Both failures belong to one entry, so the text after "opening" is its name and not "zip
  // reader" as for a fault of the whole archive.
  EXPECT_EQ(List("application/zip", dir.Path("lzma.zip")),
            (Listing{two_rows, "opening c.txt: zip: unsupported compression algorithm"}));
  EXPECT_EQ(List("application/zip", dir.Path("badlocal.zip")),
            (Listing{two_rows, "opening c.txt: zip: not a valid zip file"}));
}

TEST(ArchiveListerTest, ZipDirectoryFaultsListNothing) {
  ScratchDir dir("archives");
  // The comment in c.zip contains the signature of the end record. A search backwards from the end
  // of the file meets those bytes before the real record and has to reject them. In cut.zip the
  // end record is untouched, but 20 bytes are gone from the front part.
  ASSERT_TRUE(Python(dir.path(), R"(
import zipfile
with zipfile.ZipFile("empty.zip", "w") as z:
    pass
with zipfile.ZipFile("c.zip", "w") as z:
    z.comment = b"a comment that holds PK\x05\x06 inside it"
    z.writestr(zipfile.ZipInfo("in.txt", (2022, 6, 1, 12, 0, 0)), b"x")
open("sfx.zip", "wb").write(b"#!/bin/sh\necho a stub\n" * 10 + open("c.zip", "rb").read())
raw = open("c.zip", "rb").read()
open("cut.zip", "wb").write(raw[:20] + raw[40:])
open("junk.zip", "wb").write(b"not a zip at all, but long enough to look for a directory in")
)"));
  // zipfile's default attributes: made on Unix, 0600.
  const std::string one_row = Head(4) + "-rw-------    1 B    2022-06-01 12:00   in.txt\ntotal 1\n";
  EXPECT_EQ(List("application/zip", dir.Path("empty.zip")), (Listing{kEmptyTable, ""}));
  EXPECT_EQ(List("application/zip", dir.Path("c.zip")), (Listing{one_row, ""}));
  // The stub puts 220 bytes in front of the archive, so the directory and the entries lie 220
  // bytes beyond the offsets stored for them. The reader has to work out that shift from where it
  // finds the end record.
  EXPECT_EQ(List("application/zip", dir.Path("sfx.zip")), (Listing{one_row, ""}));
  // Here the directory begins 20 bytes before its stated offset, the reverse of the stub's case,
  // and the archive is refused.
  EXPECT_EQ(List("application/zip", dir.Path("cut.zip")),
            (Listing{kEmptyTable, "opening zip reader: zip: not a valid zip file"}));
  EXPECT_EQ(List("application/zip", dir.Path("junk.zip")),
            (Listing{kEmptyTable, "opening zip reader: zip: not a valid zip file"}));
  // A file that cannot be opened still gets the heading and the total, as the table is written
  // after the walk whatever its result. The zip kind uses "zip reader" for both opening stages, so
  // only the text behind it tells a missing file from a damaged one.
  EXPECT_EQ(List("application/zip", dir.Path("missing.zip")),
            (Listing{kEmptyTable, "opening zip reader: open " + dir.Path("missing.zip") +
                                      ": no such file or directory"}));
}

// Every kind of entry tar knows, in each header format Python writes.
const char kTarEntries[] = R"(
import io, sys, tarfile
fmt = {"ustar": tarfile.USTAR_FORMAT, "gnu": tarfile.GNU_FORMAT, "pax": tarfile.PAX_FORMAT}[sys.argv[1]]
t = tarfile.open(sys.argv[1] + ".tar", "w", format=fmt)
def add(name, type=tarfile.REGTYPE, mode=0o644, data=b"", mtime=1614953220, **kw):
    i = tarfile.TarInfo(name)
    i.type, i.mode, i.mtime, i.size = type, mode, mtime, len(data)
    for k, v in kw.items():
        setattr(i, k, v)
    t.addfile(i, io.BytesIO(data) if data else None)
add("dir/", tarfile.DIRTYPE, 0o755)
add("dir/setid", mode=0o6755, data=b"#!/bin/sh\n")
add("dir/all-bits", mode=0o7755)
add("dir/tmp/", tarfile.DIRTYPE, 0o1777)
add("dir/link", tarfile.SYMTYPE, 0o777, linkname="setid")
add("dir/hard", tarfile.LNKTYPE, linkname="dir/setid")
add("dev/tty", tarfile.CHRTYPE, 0o620, devmajor=4, devminor=1)
add("dev/sda", tarfile.BLKTYPE, 0o660, devmajor=8)
add("dev/fifo", tarfile.FIFOTYPE, 0o600)
add("deep/" + "d" * 90 + "/" + "n" * 60 + ".txt", data=b"y" * 1500, mtime=1609459199)
t.close()
)";

TEST(ArchiveListerTest, TarHeaderFormats) {
  // Tar times are shown in local time, unlike those of zip. The last entry's 1609459199 is 23:59
  // UTC on the last day of 2020, and five and a half hours later it is 05:29 in the next year, so
  // the date has to move too.
  ScopedTimeZone tz("IST-5:30");
  ScratchDir dir("archives");
  // Spelled out because Head assumes a permission column of 11. The three flags of dir/all-bits
  // give "ugtrwxr-xr-x", 12 characters, so the titles and rows are padded to 15 and the first run
  // of signs is 13 long.
  const std::string listing =
      "Permissions    Size     Modification Time  File Name\n"
      "=============  =======  =================  ==========  \n"
      "drwxr-xr-x     0 B      2021-03-05 19:37   dir/\n"
      "ugrwxr-xr-x    10 B     2021-03-05 19:37   dir/setid\n"
      "ugtrwxr-xr-x   0 B      2021-03-05 19:37   dir/all-bits\n"
      "dtrwxrwxrwx    0 B      2021-03-05 19:37   dir/tmp/\n"
      "Lrwxrwxrwx     0 B      2021-03-05 19:37   dir/link\n"
      "-rw-r--r--     0 B      2021-03-05 19:37   dir/hard\n"
      "Dcrw--w----    0 B      2021-03-05 19:37   dev/tty\n"
      "Drw-rw----     0 B      2021-03-05 19:37   dev/sda\n"
      "prw-------     0 B      2021-03-05 19:37   dev/fifo\n"
      "-rw-r--r--     1.5 kB   2021-01-01 05:29   deep/" +
      std::string(90, 'd') + "/" + std::string(60, 'n') +
      ".txt\n"
      "total 10\n";
  // The last name has 5 + 90 + 1 + 60 + 4 = 160 characters, more than the 100 bytes of the
  // header's name field. Each format stores it differently: ustar splits it at a slash, GNU uses a
  // long-name record and pax an extended header. The listing must not show which it was.
  for (const char* format : {"ustar", "gnu", "pax"}) {
    SCOPED_TRACE(format);
    murvex::testing::WriteFile(dir.Path("make.py"), kTarEntries);
    ASSERT_TRUE(Sh(dir.path(), std::string("/usr/bin/python3 make.py ") + format));
    EXPECT_EQ(List("application/x-tar", dir.Path(std::string(format) + ".tar")),
              (Listing{listing, ""}));
  }
}

TEST(ArchiveListerTest, TarFromOtherProducers) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  // These 124 characters, with no slash to split at, exceed the 100-byte name field and force the
  // long-name extension of each producer.
  const std::string long_name = std::string(120, 'L') + ".txt";
  // The touch comes after the last write to both files, as a write would set the time anew. The
  // dates given to git fix the commit time, which git archive uses for the members' times.
  ASSERT_TRUE(Sh(dir.path(), "mkdir -p src && cd src && printf abc > " + long_name +
                                 " && truncate -s 3M sparse && printf end >> sparse && "
                                 "touch -d @1614953220 " +
                                 long_name +
                                 " sparse . && cd .. && "
                                 "tar --format=gnu --sparse -cf gnu.tar -C src " +
                                 long_name +
                                 " sparse && "
                                 "tar --format=posix --sparse -cf posix.tar -C src " +
                                 long_name +
                                 " sparse && "
                                 "bsdtar --format=pax -cf bsd.tar -C src " +
                                 long_name +
                                 " sparse && "
                                 "git init -q repo && cd repo && printf 'x\\n' > f && git add f && "
                                 "GIT_COMMITTER_DATE=@1614953220 GIT_AUTHOR_DATE=@1614953220 "
                                 "git -c user.name=t -c user.email=t@t commit -qm m && "
                                 "git archive --format=tar -o ../git.tar HEAD"));
  // A sparse file lists with its whole size, not the size of the data
  // stored for it.
  for (const char* name : {"gnu.tar", "posix.tar", "bsd.tar"}) {
    SCOPED_TRACE(name);
    // The size is the 3 MiB hole plus the word at its end, 3145728 + 3 = 3145731 bytes, which in
    // units of 1000 is "3.1 MB".
    EXPECT_EQ(List("application/x-tar", dir.Path(name)),
              (Listing{Head(6) + "-rw-r--r--    3 B      2021-03-05 14:07   " + long_name +
                           "\n-rw-r--r--    3.1 MB   2021-03-05 14:07   sparse\ntotal 2\n",
                       ""}));
  }
  // git archive starts with a global header naming the commit.
  EXPECT_EQ(List("application/x-tar", dir.Path("git.tar")),
            (Listing{Head(4) + "----------    0 B    0001-01-01 00:00   pax_global_header\n"
                               "-rw-rw-r--    2 B    2021-03-05 14:07   f\n"  // git's umask 002
                               "total 2\n",
                     ""}));
}

TEST(ArchiveListerTest, TarGlobalHeaderIsARowAtItsPlace) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  // The header is written straight into the buffer that tarfile appends to, after "first" has been
  // added, so it lands between the two members. The expected rows keep that stream order and count
  // it in the total.
  ASSERT_TRUE(Python(dir.path(), R"(
import io, tarfile
buf = io.BytesIO()
t = tarfile.open(fileobj=buf, mode="w", format=tarfile.PAX_FORMAT)
for name in ["first", "second"]:
    i = tarfile.TarInfo(name); i.mtime = 1614953220
    t.addfile(i)
    if name == "first":
        g = tarfile.TarInfo("global-in-the-middle"); g.type = tarfile.XGLTYPE
        g.pax_headers = {"comment": "hello"}
        buf.write(g.tobuf(tarfile.PAX_FORMAT))
t.close()
open("g.tar", "wb").write(buf.getvalue())
)"));
  EXPECT_EQ(List("application/x-tar", dir.Path("g.tar")),
            (Listing{Head(4) + "-rw-r--r--    0 B    2021-03-05 14:07   first\n"
                               "----------    0 B    0001-01-01 00:00   global-in-the-middle\n"
                               "-rw-r--r--    0 B    2021-03-05 14:07   second\n"
                               "total 3\n",
                     ""}));
}

TEST(ArchiveListerTest, EveryCompressorListsTheSameTar) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  // The random file hardly compresses and the number sequence compresses well, so each decoder
  // meets both kinds of data. --no-recursion keeps the directory from bringing in its two files a
  // second time, as they are also named on the command line.
  ASSERT_TRUE(Sh(dir.path(),
                 "mkdir d && head -c 300000 /dev/urandom > d/random && seq 100000 > d/seq && "
                 "touch -d @1614953220 d d/* && tar cf x.tar --no-recursion d d/random d/seq && "
                 "gzip -k x.tar && bzip2 -k x.tar && xz -k x.tar && lz4 -q x.tar x.tar.lz4 && "
                 "zstd -q x.tar -o x.tar.zst"));
  murvex::testing::WriteFile(dir.Path("frame.py"), kSnappyFrameProgram);
  ASSERT_TRUE(Sh(dir.path(), "/usr/bin/python3 frame.py < x.tar > x.tar.sz"));
  const Listing plain = List("application/x-tar", dir.Path("x.tar"));
  // Fixed by an assertion, because this listing is the reference for the six codecs below. The
  // sequence from 1 to 100000 takes 588,895 bytes with its line ends, hence "589 kB".
  ASSERT_EQ(plain, (Listing{Head(6) + "drwxr-xr-x    0 B      2021-03-05 14:07   d/\n"
                                      "-rw-r--r--    300 kB   2021-03-05 14:07   d/random\n"
                                      "-rw-r--r--    589 kB   2021-03-05 14:07   d/seq\n"
                                      "total 3\n",
                            ""}));
  // The file names need their ".tar.", since for a compressed type the lister would otherwise
  // print its one line and read nothing.
  const struct {
    const char* mime;
    const char* file;
  } cases[] = {
      {"application/gzip", "x.tar.gz"},    {"application/x-bzip2", "x.tar.bz2"},
      {"application/x-xz", "x.tar.xz"},    {"application/x-lz4", "x.tar.lz4"},
      {"application/x-zstd", "x.tar.zst"}, {"application/x-snappy-framed", "x.tar.sz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(List(c.mime, dir.Path(c.file)), plain);
  }
}

TEST(ArchiveListerTest, EmptyArchivesListNoRows) {
  ScratchDir dir("archives");
  ASSERT_TRUE(Sh(dir.path(),
                 "tar cf e.tar -T /dev/null && gzip -c < /dev/null > empty.tar.gz && "
                 "gzip -c e.tar > e.tar.gz && zstd -q -c < /dev/null > empty.tar.zst"));
  // Two kinds of emptiness: e.tar consists of zero blocks only, while the "empty" files decompress
  // to no bytes at all. Both are archives without entries and not errors. A stream that breaks off
  // inside its first header is an error, as notes.gz in the next test shows.
  const struct {
    const char* mime;
    const char* file;
  } cases[] = {
      {"application/x-tar", "e.tar"},
      {"application/gzip", "empty.tar.gz"},
      {"application/gzip", "e.tar.gz"},
      {"application/x-zstd", "empty.tar.zst"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(List(c.mime, dir.Path(c.file)), (Listing{kEmptyTable, ""}));
  }
}

TEST(ArchiveListerTest, TarFaultsEndThePartialTableWithTheError) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  // Random data does not shrink, so both cuts at 100,000 bytes fall inside the contents of big,
  // after its header has been read.
  ASSERT_TRUE(Sh(dir.path(),
                 "mkdir d && printf abc > d/small && head -c 200000 /dev/urandom > d/big && "
                 "touch -d @1614953220 d/small d/big && tar cf x.tar -C d small big && "
                 "gzip -k x.tar && head -c 100000 x.tar.gz > cut.tar.gz && "
                 "head -c 100000 x.tar > cut.tar && echo 'not gzip' > bad.tar.gz && "
                 "printf 'this is not xz data at all' > bad.tar.xz && "
                 "mkdir a.tar.d && echo 'hello' | gzip > a.tar.d/notes.gz && "
                 "seq 1000 | gzip > a.tar.d/long.gz"));
  // The row of big shows its full 200 kB although half of the data is missing, because the size
  // comes from the header. The loss is noticed only on the way to the next header, which is why
  // the error names "next file".
  const std::string two_rows = Head(6) +
                               "-rw-r--r--    3 B      2021-03-05 14:07   small\n"
                               "-rw-r--r--    200 kB   2021-03-05 14:07   big\n"
                               "total 2\n";
  // The two files in a.tar.d count as tars because of the directory's name. notes.gz unpacks to 6
  // bytes, less than a 512-byte header, and gives an unexpected end; long.gz unpacks to 3893, so a
  // full block is read and found to be no header. The bad.* files already fail when the
  // decompressor is opened, hence the other prefix.
  const struct {
    const char* mime;
    std::string file;
    Listing want;
  } cases[] = {
      {"application/gzip", "cut.tar.gz", {two_rows, "opening next file: unexpected EOF"}},
      {"application/x-tar", "cut.tar", {two_rows, "opening next file: unexpected EOF"}},
      {"application/gzip",
       "bad.tar.gz",
       {kEmptyTable, "opening archive: wrapping file reader: gzip: invalid header"}},
      {"application/x-xz",
       "bad.tar.xz",
       {kEmptyTable, "opening archive: wrapping file reader: xz: not an xz stream"}},
      {"application/gzip", "a.tar.d/notes.gz", {kEmptyTable, "opening next file: unexpected EOF"}},
      {"application/gzip",
       "a.tar.d/long.gz",
       {kEmptyTable, "opening next file: tar: invalid header"}},
      {"application/x-tar",
       "missing.tar",
       {kEmptyTable,
        "opening archive file: open " + dir.Path("missing.tar") + ": no such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(List(c.mime, dir.Path(c.file)), c.want);
  }
}

// A damaged or missing end of the compressed stream, after the tar's last
// entry, is the walk's error; every byte the codec gave before it is listed.
// The tar ends in 256 KiB of zeros, so that no codec's last block (bzip2 -1
// blocks of 100 kB, lz4 -B4 blocks and snappy chunks of 64 KiB, zstd's of
// 128 KiB) holds an entry, and a cut end still lets every entry through.
TEST(ArchiveListerTest, StreamEndsAreCheckedForEveryCodec) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  murvex::testing::WriteFile(dir.Path("frame.py"), kSnappyFrameProgram);
  // x1 and x2 split the tar at byte 100,000, with no regard to its structure. bare.tar is kept
  // without the added zeros, to show what a cut costs when the last compressed bytes still hold
  // entries.
  ASSERT_TRUE(Sh(dir.path(),
                 "mkdir d && for i in $(seq 10 49); do seq ${i}000 ${i}600 > d/f$i; done && "
                 "touch -d @1614953220 d/* && tar cf bare.tar -C d . && "
                 "gzip -c bare.tar | head -c -1 > bare-cut.tar.gz && "
                 "cp bare.tar x.tar && head -c 262144 /dev/zero >> x.tar && "
                 "head -c 100000 x.tar > x1 && tail -c +100001 x.tar > x2"));
  const Listing plain = List("application/x-tar", dir.Path("x.tar"));
  // The 40 files from f10 to f49 and the directory itself make 41. This also makes sure that the
  // reference is a full listing before damaged streams are compared with it.
  ASSERT_NE(plain.out.find("\ntotal 41\n"), std::string::npos) << plain.out;
  ASSERT_EQ(plain.error, "");
  // Without the zeros, the last bytes gzip decoded hold the last entries.
  EXPECT_EQ(List("application/gzip", dir.Path("bare-cut.tar.gz")),
            (Listing{List("application/x-tar", dir.Path("bare.tar")).out,
                     "opening next file: unexpected EOF"}));
  const struct {
    const char* mime;
    const char* ext;
    const char* compress;  // standard input to standard output
    // The walk's error when the stream has lost its last byte, its last
    // nine, or has text after it; and with 16 zero bytes after it.
    const char* cut;
    // Nine bytes are one more than gzip's trailer of checksum and length. For gzip, then, the
    // shorter cut harms only the trailer, while this one reaches into the deflate data.
    const char* cut9;
    const char* garbage;
    // Empty where zeros count as padding and the walk succeeds. The xz format asks for padding in
    // multiples of four bytes, which 16 is. The other codecs take the zeros for the start of
    // another stream, or for snappy of another chunk, and refuse them.
    const char* zeros;
  } cases[] = {
      {"application/gzip", "gz", "gzip -c", "unexpected EOF", "unexpected EOF",
       "gzip: invalid header", ""},
      {"application/x-bzip2", "bz2", "bzip2 -1 -c", "unexpected EOF", "unexpected EOF",
       "bzip2: invalid header", "bzip2: invalid header"},
      // liblzma waits for the rest of a stream header behind "garbage\n", as xz does.
      {"application/x-xz", "xz", "xz -c", "unexpected EOF", "unexpected EOF", "unexpected EOF",
       ""},
      {"application/x-lz4", "lz4", "lz4 -q -B4 -c", "unexpected EOF", "unexpected EOF",
       "lz4: ERROR_frameType_unknown", "lz4: ERROR_frameType_unknown"},
      {"application/x-zstd", "zst", "zstd -q -c", "unexpected EOF", "unexpected EOF",
       "zstd: Unknown frame descriptor", "zstd: Unknown frame descriptor"},
      {"application/x-snappy-framed", "sz", "/usr/bin/python3 frame.py", "unexpected EOF",
       "unexpected EOF", "snappy: unsupported chunk type", "snappy: corrupt input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ext);
    const std::string z = std::string(".tar.") + c.ext;
    // joined holds two complete streams one after the other, the second starting in the middle of
    // the tar. A decoder that stopped at the end of the first would lose the rest of the entries.
    ASSERT_TRUE(Sh(dir.path(), std::string(c.compress) + " < x.tar > whole" + z + " && " +
                                   c.compress + " < x1 > joined" + z + " && " + c.compress +
                                   " < x2 >> joined" + z));
    const std::string whole = murvex::testing::ReadFile(dir.Path("whole" + z)).value_or("");
    // A file that could not be read arrives here as an empty string. Stopping now also keeps
    // size() - 9 below from wrapping round to a huge length.
    ASSERT_GT(whole.size(), 9u);
    murvex::testing::WriteFile(dir.Path("cut" + z), whole.substr(0, whole.size() - 1));
    murvex::testing::WriteFile(dir.Path("cut9" + z), whole.substr(0, whole.size() - 9));
    murvex::testing::WriteFile(dir.Path("garbage" + z), whole + "garbage\n");
    murvex::testing::WriteFile(dir.Path("zeros" + z), whole + std::string(16, '\0'));
    // The table is the same for each kind of damage, as the entries have all been read before the
    // damaged place is reached. Only the error differs, and an empty text stands for success.
    auto with_error = [&](const std::string& error) {
      return Listing{plain.out, error.empty() ? "" : "opening next file: " + error};
    };
    EXPECT_EQ(List(c.mime, dir.Path("whole" + z)), plain);
    EXPECT_EQ(List(c.mime, dir.Path("joined" + z)), plain);
    EXPECT_EQ(List(c.mime, dir.Path("cut" + z)), with_error(c.cut));
    EXPECT_EQ(List(c.mime, dir.Path("cut9" + z)), with_error(c.cut9));
    // The text starts with "g", 0x67, which the snappy framing format counts among the reserved
    // chunk types that a reader may not skip. The other codecs look for the header of a further
    // stream at this place.
    EXPECT_EQ(List(c.mime, dir.Path("garbage" + z)), with_error(c.garbage));
    EXPECT_EQ(List(c.mime, dir.Path("zeros" + z)), with_error(c.zeros));
  }
}

// Rows of more than one block of memory, and names of every length.
TEST(ArchiveListerTest, ManyRowsListInOrder) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  // Names run from 6 to 405 bytes, about 1.2 MB in all, which is below the default budget, so the
  // first run of List still holds them in memory. The time changes from each row to the next, so
  // the text kept from the row before has to be replaced each time.
  ASSERT_TRUE(Python(dir.path(), R"(
import tarfile
with tarfile.open("many.tar", "w", format=tarfile.PAX_FORMAT) as t:
    for i in range(6000):
        info = tarfile.TarInfo(f"{i:05d}-" + "n" * (i % 400))
        info.mtime = 1614953220 + 60 * (i % 3)
        t.addfile(info)
)"));
  const Listing l = List("application/x-tar", dir.Path("many.tar"));
  EXPECT_EQ(l.error, "");
  std::string want = Head(4);
  for (int i = 0; i < 6000; ++i) {
    // Five digits, the dash and the terminator take 7 of the 8 bytes.
    char name[8];
    std::snprintf(name, sizeof name, "%05d-", i);
    want += "-rw-r--r--    0 B    2021-03-05 14:0" + std::to_string(7 + i % 3) + "   " + name +
            std::string(i % 400, 'n') + "\n";
  }
  want += "total 6000\n";
  // EXPECT_TRUE instead of EXPECT_EQ, because a mismatch would otherwise print both listings, each
  // well over a megabyte. The first 500 bytes are shown instead.
  EXPECT_TRUE(l.out == want) << l.out.substr(0, 500);
}

// Offers the FIFO at path two contents in turn: the first to the first
// reader; once that reader has closed it (as inotify tells) and the next
// has opened it, the second. The write end stays open in between, so that
// the second reader never meets an end of file meant for the first.
class FifoFeeder {
 public:
  // The lambda copies the path and both contents, so the thread does not depend on the caller's
  // strings, which may be temporaries.
  FifoFeeder(const std::string& path, std::string first, std::string second)
      : thread_([=] { Feed(path, first, second); }) {}
  // Joining makes the end of a loop step wait until this feeder has closed the FIFO, so the next
  // feeder on the same path starts with no other writer about.
  ~FifoFeeder() { thread_.join(); }

 private:
  // For the write end of a pipe, poll reports POLLERR once no read end is open. It does so even
  // when no events are asked for, and the timeout of 0 makes this a check and not a wait.
  static bool NoReader(int fd) {
    pollfd p{fd, 0, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLERR);
  }
  static void Feed(const std::string& path, const std::string& first, const std::string& second) {
    // A walk that stops early gives EPIPE here, not a signal that ends the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask applies to this thread alone, so the thread that runs the lister keeps its own
    // handling of the signal.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch has to exist before the write end is opened. The first reader's open waits for a
    // writer, so until then it cannot have closed the FIFO, and its close cannot be missed.
    // IN_CLOSE_NOWRITE fits a descriptor opened only for reading.
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_CLOSE_NOWRITE), 0);
    int fd = -1;
    // A blocking open would hang for good if the lister never opened the file. With O_NONBLOCK the
    // open is tried again each millisecond, about 10 seconds in all, and then the test fails with
    // a message.
    for (int i = 0; fd < 0 && i < 10000; ++i) {
      fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);  // fails while nobody reads
      if (fd < 0) usleep(1000);
    }
    ASSERT_GE(fd, 0) << "nobody opened the FIFO";
    // Clears O_NONBLOCK, so that a write larger than the room in the pipe waits for the reader
    // instead of ending short.
    fcntl(fd, F_SETFL, 0);
    (void)!write(fd, first.data(), first.size());
    // Until this event the first reader may still be reading, and bytes of the second content
    // would end up in the first walk.
    pollfd closed{watch, POLLIN, 0};
    EXPECT_EQ(poll(&closed, 1, 10000), 1) << "the first reader kept the FIFO";
    close(watch);
    // Between the first close and the second open nobody reads, and a write would fail with EPIPE.
    // If the second reader is already there, the loop ends at once.
    for (int i = 0; NoReader(fd) && i < 10000; ++i) usleep(1000);
    (void)!write(fd, second.data(), second.size());
    // Only this close gives a reader the end of file; the second walk may need it, as for the
    // archive that is cut short.
    close(fd);
  }

  std::thread thread_;
};

// An archive that changes between the two walks of a listing too big to
// hold: a FIFO gives the first walk one archive and the second another.
TEST(ArchiveListerTest, ArchiveChangedBetweenTheTwoWalks) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  // Blocks of one record: the first walk reads the FIFO to its last byte.
  ASSERT_TRUE(Sh(dir.path(),
                 "mkdir d && for f in f1 f2 f3 f4 f5 f6 f7 g5; do seq 30 > d/$f; done && "
                 "touch -d @1614953220 d/* && cd d && tar -b 1 -cf ../a.tar f1 f2 f3 f4 f5 && "
                 "tar cf ../fewer.tar f1 f2 f3 && tar cf ../renamed.tar f1 f2 f3 f4 g5 && "
                 "tar cf ../more.tar f1 f2 f3 f4 f5 f6 f7 && cd .. && "
                 "head -c 2000 a.tar > cut.tar && mkfifo fifo.tar"));
  // The contents are read in advance, because the feeder offers bytes and not files.
  auto read = [&](const std::string& name) {
    return murvex::testing::ReadFile(dir.Path(name)).value_or("");
  };
  const char* tar = "application/x-tar";
  const char* changed = "the archive changed while it was being listed";
  // Made from the regular file, this is what the first walk over the FIFO sees: five entries and
  // no error. It is also the expected result wherever the second walk confirms those five.
  const Listing a = List(tar, dir.Path("a.tar"));
  ASSERT_NE(a.out.find("total 5\n"), std::string::npos);
  const struct {
    const char* second;
    // With three entries the second walk ends before the fifth row and is reported as changed.
    // With g5 five rows are written, but the digests differ. With seven entries the visitor stops
    // after the fifth, the digests agree, and the listing succeeds. The cut archive fails by
    // itself, and its own error is passed on.
    Listing want;
  } cases[] = {
      {"a.tar", a},
      {"fewer.tar", {List(tar, dir.Path("fewer.tar")).out, changed}},
      {"renamed.tar", {List(tar, dir.Path("renamed.tar")).out, changed}},
      // The rows the first walk counted are all there are.
      {"more.tar", a},
      {"cut.tar", List(tar, dir.Path("cut.tar"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    // Makes sure the expected text is a table. If a fixture were missing, the case could otherwise
    // compare two results that say nothing about the second walk.
    ASSERT_EQ(c.want.out.substr(0, 12), "Permissions ");
    FifoFeeder feeder(dir.Path("fifo.tar"), read("a.tar"), read(c.second));
    // Uses ListWithBudget and not List, which would open the FIFO three times, once for the budget
    // that holds the rows and twice without it. The feeder serves two readers.
    EXPECT_EQ(ListWithBudget(tar, dir.Path("fifo.tar"), 0), c.want);
  }
}

TEST(ArchiveListerTest, NamesArePrintedAsStoredButForControlCharacters) {
  ScopedTimeZone tz("UTC");
  ScratchDir dir("archives");
  ASSERT_TRUE(Python(dir.path(), R"(
import tarfile
with tarfile.open("n.tar", "w", format=tarfile.PAX_FORMAT) as t:
    for name in ["with spaces and 100% %s", "caf\u00e9 \u00fc", "evil\x1b]0;title\x07.txt",
                 "tab\there", "c1\u009bcsi", "del\x7f"]:
        i = tarfile.TarInfo(name); i.mtime = 1614953220
        t.addfile(i)
)"));
  // Escape, bell, tab and delete each become one "?", and so does U+009B, although UTF-8 stores it
  // in two bytes. Printable text outside ASCII passes unchanged. The name with "%s" shows that
  // names are written as data and not used as a format.
  EXPECT_EQ(List("application/x-tar", dir.Path("n.tar")),
            (Listing{Head(4) + "-rw-r--r--    0 B    2021-03-05 14:07   with spaces and 100% %s\n"
                               "-rw-r--r--    0 B    2021-03-05 14:07   caf\u00e9 \u00fc\n"
                               "-rw-r--r--    0 B    2021-03-05 14:07   evil?]0;title?.txt\n"
                               "-rw-r--r--    0 B    2021-03-05 14:07   tab?here\n"
                               "-rw-r--r--    0 B    2021-03-05 14:07   c1?csi\n"
                               "-rw-r--r--    0 B    2021-03-05 14:07   del?\n"
                               "total 6\n",
                     ""}));
}

// RAR archives are built byte by byte (the walker's own tests cross-check
// such archives with rarfile); here they show the lister's texts.
TEST(ArchiveListerTest, RarListingAndItsErrors) {
  ScopedTimeZone tz("IST-5:30");
  ScratchDir dir("archives");
  // A vint holds 7 bits in each byte, lowest first, with the top bit set while more follow. The
  // checksum covers the header and its length field but not the data after it. big.iso claims
  // 734003200 bytes and carries 6, so the listed size must come from the header.
  ASSERT_TRUE(Python(dir.path(), R"(
import struct, zlib
def vint(n):
    out = b""
    while True:
        b, n = n & 0x7F, n >> 7
        if not n:
            return out + bytes([b])
        out += bytes([b | 0x80])
def block(type_, flags, body, data=b""):
    h = vint(type_) + vint(flags | (2 if data else 0)) + (vint(len(data)) if data else b"") + body
    h = vint(len(h)) + h
    return struct.pack("<I", zlib.crc32(h)) + h + data
def entry(name, attr, size, unknown=False, isdir=False, flags=0, data=b""):
    ff = (1 if isdir else 0) | 2 | (8 if unknown else 0)
    return block(2, flags, vint(ff) + vint(size) + vint(attr) + struct.pack("<I", 1614953220) +
                 vint(0) + vint(1) + vint(len(name)) + name, data)
head = b"Rar!\x1a\x07\x01\x00" + block(1, 0, vint(0))
end = block(5, 0, vint(0))
open("a.rar", "wb").write(head + entry(b"docs", 0o40755, 0, isdir=True) +
                          entry(b"docs/big.iso", 0o100644, 734003200, data=b"packed") +
                          entry(b"pipe", 0o100600, 0, unknown=True) + end)
open("split.rar", "wb").write(head + entry(b"part", 0o100644, 9, flags=0x10, data=b"x") + end)
open("nosig.rar", "wb").write(b"not a rar file" * 10)
)"));
  const char* rar = "application/x-rar-compressed";
  // The entry "pipe" is marked as having an unknown size; its stored 0 is not shown, and the
  // column has "-" instead.
  EXPECT_EQ(List(rar, dir.Path("a.rar")),
            (Listing{Head(6) + "drwxr-xr-x    0 B      2021-03-05 19:37   docs\n"
                               "-rw-r--r--    734 MB   2021-03-05 19:37   docs/big.iso\n"
                               "-rw-------    -        2021-03-05 19:37   pipe\n"
                               "total 3\n",
                     ""}));
  // The entry that continues in another volume is still listed, with the size its header states.
  // The error follows on the way to the next entry, so it does not carry the entry's name.
  EXPECT_EQ(List(rar, dir.Path("split.rar")),
            (Listing{Head(4) + "-rw-r--r--    9 B    2021-03-05 19:37   part\ntotal 1\n",
                     "opening next file: rar: entry continues in the next volume"}));
  // This file opens but holds no archive, whereas the next one cannot be opened at all. The kinds
  // table gives RAR no words of its own for these two stages, so the defaults "archive" and
  // "archive file" tell them apart.
  EXPECT_EQ(List(rar, dir.Path("nosig.rar")),
            (Listing{kEmptyTable, "opening archive: rar: RAR signature not found"}));
  EXPECT_EQ(List(rar, dir.Path("missing.rar")),
            (Listing{kEmptyTable, "opening archive file: open " + dir.Path("missing.rar") +
                                      ": no such file or directory"}));
}

}  // namespace
}  // namespace murvex
