#include "archive/zip_walker.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "archive/dos_time.h"
#include "archive/le.h"
#include "archive/positional_file.h"

namespace murvex::archive {
namespace {

constexpr char kNotZip[] = "zip: not a valid zip file";
constexpr uint32_t kEocdSig = 0x06054b50, kLocatorSig = 0x07064b50, kEocd64Sig = 0x06064b50;
constexpr uint32_t kCentralSig = 0x02014b50, kLocalSig = 0x04034b50;
constexpr size_t kEocdLen = 22, kLocatorLen = 20, kEocd64Len = 56, kCentralLen = 46, kLocalLen = 30;

// A read that must succeed: a range outside the file is not a zip.
Status ReadExact(const PositionalFile& f, uint64_t off, size_t n, unsigned char* out) {
  Result<bool> got = f.ReadAt(off, n, out);
  if (!got.ok()) return got.status();
  return got.value() ? Status::Ok() : Status(Error{kNotZip});
}

struct Directory {
  uint64_t offset = 0, size = 0;
  uint64_t base = 0;  // bytes before the archive proper (a self-extractor's stub)
};

Result<Directory> FindDirectory(const PositionalFile& f) {
  if (f.size() < kEocdLen) return Error{kNotZip};
  const size_t tail =
      static_cast<size_t>(std::min<uint64_t>(f.size(), 0xFFFF + kEocdLen + kLocatorLen));
  std::vector<unsigned char> buf(tail);
  const uint64_t tail_off = f.size() - tail;
  Status s = ReadExact(f, tail_off, tail, buf.data());
  if (!s.ok()) return s;
  // The last signature whose comment fits the file.
  std::optional<size_t> at;
  for (size_t i = tail - kEocdLen + 1; i-- > 0;) {
    if (Le32(&buf[i]) == kEocdSig && i + kEocdLen + Le16(&buf[i + 20]) <= tail) {
      at = i;
      break;
    }
  }
  if (!at) return Error{kNotZip};
  const unsigned char* e = &buf[*at];
  const uint64_t eocd_off = tail_off + *at;
  Directory d;
  d.size = Le32(e + 12);
  d.offset = Le32(e + 16);
  if (*at >= kLocatorLen && Le32(e - kLocatorLen) == kLocatorSig) {
    const uint64_t rec = Le64(e - kLocatorLen + 8);
    unsigned char r[kEocd64Len];
    s = ReadExact(f, rec, kEocd64Len, r);
    if (!s.ok()) return s;
    if (Le32(r) != kEocd64Sig) return Error{kNotZip};
    d.size = Le64(r + 40);
    d.offset = Le64(r + 48);
    if (d.offset > rec || d.size > rec - d.offset) return Error{kNotZip};
    return d;
  }
  if (d.offset > eocd_off || d.size > eocd_off - d.offset) return Error{kNotZip};
  // Data prepended to the archive moves everything by the same amount.
  const uint64_t end = d.offset + d.size;
  if (end < eocd_off && d.size > 0) {
    unsigned char sig[4];
    s = ReadExact(f, d.offset, 4, sig);
    if (!s.ok() || Le32(sig) != kCentralSig) d.base = eocd_off - end;
  }
  return d;
}

struct Record {
  Entry entry;
  uint16_t method = 0;
  uint64_t local = 0;
};

// Times and ZIP64 values from the extra fields. The Unix times are
// unsigned 32-bit counts, as Info-ZIP and libarchive read them: they reach
// 2106, not back to 1901.
Status ApplyExtras(const unsigned char* x, size_t len, uint32_t usize32, uint32_t csize32,
                   uint32_t off32, uint64_t& usize, uint64_t& local,
                   std::optional<int64_t>& mtime) {
  while (len >= 4) {
    const uint16_t id = Le16(x), n = Le16(x + 2);
    x += 4, len -= 4;
    if (n > len) break;  // a damaged tail of extras is ignored, as unzip does
    const unsigned char* p = x;
    size_t left = n;
    auto take64 = [&](uint64_t& v) {
      if (left < 8) return false;
      v = Le64(p), p += 8, left -= 8;
      return true;
    };
    switch (id) {
      case 0x0001: {  // ZIP64: present for each field saturated in the record
        uint64_t v = 0;
        if (usize32 == 0xFFFFFFFF && take64(v)) usize = v;
        if (csize32 == 0xFFFFFFFF) take64(v);
        if (off32 == 0xFFFFFFFF && take64(v)) local = v;
        break;
      }
      case 0x000a:  // NTFS: reserved word, then tagged attributes
        for (size_t i = 4; i + 4 <= n;) {
          const uint16_t tag = Le16(x + i), size = Le16(x + i + 2);
          if (i + 4 + size > n) break;
          if (tag == 1 && size >= 8) mtime = FileTimeToUnix(Le64(x + i + 4));
          i += 4 + size;
        }
        break;
      case 0x000d:  // PKWARE Unix: atime, mtime
      case 0x5855:  // Info-ZIP Unix (old): atime, mtime
        if (n >= 8) mtime = Le32(x + 4);
        break;
      case 0x5455:  // extended timestamp: flags, then mtime if flagged
        if (n >= 5 && (x[0] & 1)) mtime = Le32(x + 1);
        break;
      default:
        break;
    }
    x += n, len -= n;
  }
  return Status::Ok();
}

EntryMode ZipMode(uint16_t made_by, uint32_t external, std::string_view name) {
  EntryMode m = 0;
  switch (made_by >> 8) {
    case 3:   // Unix
    case 19:  // macOS
      m = ModeFromUnix(external >> 16);
      break;
    case 0:   // MS-DOS
    case 11:  // NTFS
    case 14:  // VFAT
      m = (external & 0x10) ? (kModeDir | 0777) : 0666;
      if (external & 0x01) m &= ~EntryMode{0222};
      break;
    default:
      break;
  }
  if (!name.empty() && name.back() == '/') m |= kModeDir;
  return m;
}

// The central directory, a record at a time, through a buffer of at most
// 1 MiB (which holds the longest record), so that a directory of millions
// of entries is never held whole.
class DirectoryReader {
 public:
  DirectoryReader(const PositionalFile& f, const Directory& d)
      : f_(f),
        next_(d.base + d.offset),
        left_(d.size),
        buf_(static_cast<size_t>(std::min<uint64_t>(d.size, kBuffer))) {}

  // The next record; none after the last. A record that is cut short or
  // damaged is kNotZip.
  Result<std::optional<Record>> Next() {
    if (end_ == pos_ && left_ == 0) return std::optional<Record>();
    Status s = Want(kCentralLen);
    if (!s.ok()) return s;
    const unsigned char* r = buf_.data() + pos_;
    if (Le32(r) != kCentralSig) return Error{kNotZip};
    const size_t nlen = Le16(r + 28), xlen = Le16(r + 30), clen = Le16(r + 32);
    s = Want(kCentralLen + nlen + xlen + clen);
    if (!s.ok()) return s;
    r = buf_.data() + pos_;
    Record rec;
    rec.entry.name.assign(reinterpret_cast<const char*>(r + kCentralLen), nlen);
    rec.method = Le16(r + 10);
    const uint32_t csize32 = Le32(r + 20), usize32 = Le32(r + 24), off32 = Le32(r + 42);
    // A saturated 32-bit field stands for the ZIP64 one, also when that is
    // 0 (zip -fz writes every entry so, directories included).
    uint64_t usize = usize32, local = off32;
    std::optional<int64_t> mtime;
    s = ApplyExtras(r + kCentralLen + nlen, xlen, usize32, csize32, off32, usize, local, mtime);
    if (!s.ok()) return s;
    rec.entry.size = static_cast<int64_t>(usize);
    rec.entry.mtime = mtime ? *mtime : DosTimeUtc(Le16(r + 14), Le16(r + 12));
    rec.entry.zone = TimeZone::kUtc;
    rec.entry.mode = ZipMode(Le16(r + 4), Le32(r + 38), rec.entry.name);
    rec.local = local;
    pos_ += kCentralLen + nlen + xlen + clen;
    return std::optional<Record>(std::move(rec));
  }

 private:
  static constexpr size_t kBuffer = size_t{1} << 20;

  // At least n bytes of the directory (n <= kBuffer) buffered, or kNotZip.
  Status Want(size_t n) {
    if (end_ - pos_ >= n) return Status::Ok();
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    const size_t take = static_cast<size_t>(std::min<uint64_t>(buf_.size() - end_, left_));
    Status s = ReadExact(f_, next_, take, buf_.data() + end_);
    if (!s.ok()) return s;
    next_ += take;
    left_ -= take;
    end_ += take;
    return end_ >= n ? Status::Ok() : Status(Error{kNotZip});
  }

  const PositionalFile& f_;
  uint64_t next_;  // file offset of the directory's first byte not yet read
  uint64_t left_;  // bytes of it not yet read
  std::vector<unsigned char> buf_;
  size_t pos_ = 0, end_ = 0;
};

bool Decodable(uint16_t method) {
  return method == 0 || method == 8 || method == 12 || method == 93 || method == 95;
}

}  // namespace

WalkStatus WalkZip(const std::string& path, const Visitor& visit) {
  PositionalFile f(path);
  Status s = f.Open();
  if (!s.ok()) return {WalkStage::kOpen, s};
  Result<Directory> dir = FindDirectory(f);
  if (!dir.ok()) return {WalkStage::kArchive, dir.status()};
  // The whole directory is checked before the first visit, and then read
  // again to visit its entries.
  for (DirectoryReader check(f, dir.value());;) {
    Result<std::optional<Record>> rec = check.Next();
    if (!rec.ok()) return {WalkStage::kArchive, rec.status()};
    if (!rec.value()) break;
  }
  DirectoryReader records(f, dir.value());
  ReadWindow window(f);
  for (;;) {
    Result<std::optional<Record>> next = records.Next();
    if (!next.ok()) return {WalkStage::kArchive, next.status()};
    if (!next.value()) break;
    const Record& rec = *next.value();
    const uint64_t at = dir.value().base + rec.local;
    Result<const unsigned char*> h =
        at < rec.local ? Result<const unsigned char*>(nullptr) : window.At(at, kLocalLen);
    Status bad = Status::Ok();
    if (!h.ok()) {
      bad = h.status();
    } else if (h.value() == nullptr || Le32(h.value()) != kLocalSig ||
               f.size() - at - kLocalLen < uint64_t{Le16(h.value() + 26)} + Le16(h.value() + 28)) {
      bad = Error{kNotZip};
    } else if (!Decodable(rec.method)) {
      bad = Error{"zip: unsupported compression algorithm"};
    }
    if (!bad.ok()) return {WalkStage::kEntry, bad, rec.entry.name};
    s = visit(rec.entry);
    if (!s.ok()) return {WalkStage::kVisit, s};
  }
  return WalkStatus::Ok();
}

}  // namespace murvex::archive
