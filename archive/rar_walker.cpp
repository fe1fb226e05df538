/*
 * Lists the file entries of a RAR archive, in the layout of RAR 1.5 to 4 or of RAR 5, by reading
 * headers and skipping the packed data. WalkRar finds the signature, which picks Walk4 or Walk5,
 * and the chosen walk goes from header to header: load it, check its CRC, hand a file's Entry to
 * the visitor, step over the data. Headers come through one ReadWindow whose pointers hold until
 * its next call, so what is needed later is copied out first. The position stays at or below the
 * file size, which keeps the subtractions from that size from wrapping. A flag tells the visitor's
 * errors from the archive's.
 */
#include "archive/rar_walker.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "archive/dos_time.h"
#include "archive/le.h"
#include "archive/positional_file.h"

namespace murvex::archive {
namespace {

// A self-extracting archive carries its stub in front; the signature is
// looked for in this many leading bytes.
constexpr uint64_t kMaxStub = 1 << 20;
// Both signatures end in a NUL that belongs to them, so they are compared with explicit lengths, 7
// and 8; a length found by strlen would stop short of it.
constexpr char kSig4[] = "Rar!\x1a\x07\x00";
constexpr char kSig5[] = "Rar!\x1a\x07\x01\x00";
constexpr char kTruncated[] = "unexpected EOF";
constexpr char kBadCrc[] = "rar: bad header CRC";
constexpr char kBadHeader[] = "rar: corrupt header";
constexpr char kEncrypted[] = "rar: headers are encrypted";
constexpr char kSplit[] = "rar: entry continues in the next volume";
// Headers are read whole into memory; RAR 5 limits them to 2 MiB.
constexpr uint64_t kMaxHeader = 2 << 20;

uint32_t Crc32(const unsigned char* p, size_t n) {
  return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
}

// The caller says whether the entry is a directory; the type bits in attr are read just for
// symlinks. A Unix attr of 0xA1FF gives 0777 with kModeSymlink. Windows has no permission bits to
// take over, so its read-only bit chooses between 0444 and 0666.
EntryMode RarMode(bool windows, bool unix_host, bool dir, uint64_t attr) {
  if (windows) {
    if (dir) return kModeDir | 0777;
    return (attr & 0x01) ? 0444 : 0666;
  }
  EntryMode m = static_cast<EntryMode>(attr & 0777);
  if (dir) m |= kModeDir;
  if (unix_host) {
    if (attr & 0x200) m |= kModeSticky;
    if (attr & 0x400) m |= kModeSetgid;
    if (attr & 0x800) m |= kModeSetuid;
    if ((attr & 0xF000) == 0xA000) m |= kModeSymlink;
  }
  return m;
}

// RAR 1.5 to 4 names with flag 0x200: the plain name, a NUL, then the
// Unicode name coded against it. The result is UTF-8.
std::string DecodeUnicodeName(std::string_view plain, std::string_view enc) {
  std::u32string out;
  size_t pos = 0;
  auto byte = [&](bool& ok) -> uint8_t {
    if (pos >= enc.size()) {
      ok = false;
      return 0;
    }
    return static_cast<uint8_t>(enc[pos++]);
  };
  bool ok = true;
  // The first byte is the high byte shared by the codes that store a low byte alone. With high
  // 0x04, code 1 and byte 0x1F give U+041F.
  const uint8_t high = byte(ok);
  uint8_t flags = 0;
  int bits = 0;
  while (ok && pos < enc.size() && out.size() < 0x10000) {
    // One flags byte holds four 2-bit codes, taken from the top; the shift at the loop's end
    // brings up the next.
    if (bits == 0) {
      flags = byte(ok);
      bits = 8;
    }
    switch (flags >> 6) {
      case 0:
        out.push_back(byte(ok));
        break;
      case 1:
        out.push_back(byte(ok) | (char32_t{high} << 8));
        break;
      case 2: {
        const uint8_t lo = byte(ok), hi = byte(ok);
        out.push_back(lo | (char32_t{hi} << 8));
        break;
      }
      default: {
        // A run copied from the plain name at the position the output has reached, so both names
        // must line up. The low 7 bits plus 2 are its length: 0x03 copies 5 characters as they
        // are, 0x83 copies 5 with the correction added to the low byte and the shared high byte
        // set.
        uint8_t n = byte(ok);
        if (n & 0x80) {
          const uint8_t correction = byte(ok);
          for (int i = 0; i < (n & 0x7F) + 2 && out.size() < plain.size(); ++i) {
            out.push_back(((static_cast<uint8_t>(plain[out.size()]) + correction) & 0xFF) |
                          (char32_t{high} << 8));
          }
        } else {
          for (int i = 0; i < n + 2 && out.size() < plain.size(); ++i) {
            out.push_back(static_cast<uint8_t>(plain[out.size()]));
          }
        }
        break;
      }
    }
    flags <<= 2;
    bits -= 2;
  }
  // An encoding that breaks off inside a code is dropped whole for the plain name, rather than
  // giving half a name.
  if (!ok) return std::string(plain);
  std::string utf8;
  for (char32_t c : out) {
    // Units are not paired up, so a surrogate becomes U+FFFD. What is left is at most 0xFFFF, so
    // three UTF-8 bytes are enough.
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

// A RAR 5 variable-length integer: 7 bits a byte, low bits first.
struct Cursor {
  const unsigned char* p;
  size_t left;
  bool ok = true;

  // Returns 0 with ok cleared when the bytes run out or the tenth still has its continuation bit.
  // ok is not set again by later reads, so a caller can read several fields and test it once.
  // Example: 0x96 0x01 is 0x16 + (1 << 7) = 150.
  uint64_t Vint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (left == 0) break;
      const unsigned char b = *p++;
      --left;
      if (shift < 64) v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  const unsigned char* Bytes(size_t n) {
    if (n > left) {
      ok = false;
      // Emptying the cursor makes the reads after a failed one fail too, instead of taking bytes
      // from the wrong place.
      left = 0;
      return nullptr;
    }
    const unsigned char* at = p;
    p += n, left -= n;
    return at;
  }
  uint32_t U32() {
    const unsigned char* b = Bytes(4);
    return b ? Le32(b) : 0;
  }
  uint64_t U64() {
    const unsigned char* b = Bytes(8);
    return b ? Le64(b) : 0;
  }
};

// Serves one walk, started at the first byte after the signature. The file and the visitor are
// held by reference and must outlive it.
class HeaderWalker {
 public:
  HeaderWalker(const PositionalFile& f, const Visitor& visit) : f_(f), visit_(visit), window_(f) {}

  Status Walk4(uint64_t pos) {
    for (;;) {
      if (pos == f_.size()) return Status::Ok();  // RAR 2 writes no end block
      Result<const unsigned char*> got = window_.At(pos, 7);
      if (!got.ok()) return got.status();
      if (!got.value()) return Error{kTruncated};
      const unsigned char* b = got.value();
      const uint16_t crc = Le16(b), flags = Le16(b + 3), size = Le16(b + 5);
      const uint8_t type = b[2];
      // The fixed part alone is 7 bytes. A smaller size would make the CRC length wrap, and a size
      // of 0 without data would keep the walk at the same place.
      if (size < 7) return Error{kBadHeader};
      // The whole header through the window too (it fits: at most 64 KiB),
      // so that headers side by side cost no read each.
      got = window_.At(pos, size);
      if (!got.ok()) return got.status();
      if (!got.value()) return Error{kTruncated};
      const unsigned char* h = got.value();
      size_t crc_len = size;
      // The main header's CRC covers its first 13 bytes, or 14 with flag 0x200, not what may
      // follow them; the other headers are covered whole.
      if (type == 0x73) crc_len = std::min<size_t>(size, (flags & 0x200) ? 14 : 13);
      if ((Crc32(h + 2, crc_len - 2) & 0xFFFF) != crc) return Error{kBadCrc};
      // The length of the data after the header lies at bytes 7 to 10, hence the test for 11. For
      // a file this is the low half of the packed size.
      uint64_t data = (flags & 0x8000) && size >= 11 ? Le32(h + 7) : 0;
      if (type == 0x73 && (flags & 0x80)) return Error{kEncrypted};
      if (type == 0x7b) return Status::Ok();
      if (type == 0x74) {
        if (size < 32) return Error{kBadHeader};
        const unsigned char* p = h;
        uint64_t unpacked = Le32(p + 11);
        const uint8_t host = p[15];
        const uint32_t ftime = Le32(p + 20);
        const size_t name_len = Le16(p + 26);
        const uint32_t attr = Le32(p + 28);
        size_t at = 32;
        bool unknown = false;
        // Large files carry the high halves of both sizes ahead of the name, which moves it from
        // 32 to 40. A packed low half of 0x10 with a high half of 1 makes 0x100000010. An unpacked
        // size of all ones means unknown.
        if (flags & 0x100) {
          if (size < 40) return Error{kBadHeader};
          data |= static_cast<uint64_t>(Le32(p + 32)) << 32;
          const uint32_t high = Le32(p + 36);
          unknown = high == 0xFFFFFFFF && unpacked == 0xFFFFFFFF;
          unpacked |= static_cast<uint64_t>(high) << 32;
          at = 40;
        } else {
          unknown = unpacked == 0xFFFFFFFF;
        }
        if (at + name_len > size) return Error{kBadHeader};
        std::string_view raw(reinterpret_cast<const char*>(p + at), name_len);
        Entry e;
        if (flags & 0x200) {
          const size_t nul = raw.find('\0');
          e.name = nul == std::string_view::npos
                       ? std::string(raw)
                       : DecodeUnicodeName(raw.substr(0, nul), raw.substr(nul + 1));
        } else {
          e.name = std::string(raw);
        }
        // On Unix (host 3) a backslash can be part of a name; elsewhere it separates directories.
        if (host != 3) std::replace(e.name.begin(), e.name.end(), '\\', '/');
        const bool dir = (flags & 0xE0) == 0xE0;
        e.mode = RarMode(host == 2, host == 3, dir, attr);
        e.size = unknown ? -1 : static_cast<int64_t>(unpacked);
        e.mtime = DosTimeLocal(static_cast<uint16_t>(ftime >> 16), static_cast<uint16_t>(ftime));
        e.zone = TimeZone::kLocal;
        Status s = visit_(e);
        if (!s.ok()) return Visited(s);
        // Tested after the visit, so the visitor still sees the entry whose data goes on in
        // another volume.
        if (flags & 0x02) return Error{kSplit};
      }
      // The header was read in full, so pos + size lies within the file and the subtraction cannot
      // wrap. Data ending exactly at the file's end is accepted.
      if (data > f_.size() - pos - size) return Error{kTruncated};
      pos += size + data;
    }
  }

  Status Walk5(uint64_t pos) {
    for (;;) {
      if (pos == f_.size()) return Status::Ok();
      // CRC, then the header size in at most three bytes (2 MiB).
      if (f_.size() - pos < 5) return Error{kTruncated};
      Result<const unsigned char*> got = window_.At(pos, std::min<uint64_t>(7, f_.size() - pos));
      if (!got.ok()) return got.status();
      if (!got.value()) return Error{kTruncated};
      // Limited to three bytes, so a size field that wants a fourth fails in Vint.
      Cursor head{got.value() + 4, static_cast<size_t>(std::min<uint64_t>(3, f_.size() - pos - 4))};
      const uint32_t crc = Le32(got.value());
      const uint64_t hsize = head.Vint();
      if (!head.ok || hsize == 0 || hsize > kMaxHeader) return Error{kBadHeader};
      // Worked out before the window is asked again. A header size of 200 takes two bytes here, so
      // total is 4 + 2 + 200 = 206, and the CRC covers the last 202, size field included.
      const size_t size_len = static_cast<size_t>(head.p - got.value()) - 4;
      const uint64_t total = 4 + size_len + hsize;
      if (total > f_.size() - pos) return Error{kTruncated};
      // Through the window as in RAR 4; a header larger than it is copied
      // out of it and read past it.
      const unsigned char* h = nullptr;
      if (total <= ReadWindow::kMaxRead) {
        got = window_.At(pos, static_cast<size_t>(total));
        if (!got.ok()) return got.status();
        h = got.value();
      } else {
        large_.resize(static_cast<size_t>(total));
        Result<bool> read = window_.Copy(pos, large_.size(), large_.data());
        if (!read.ok()) return read.status();
        if (read.value()) h = large_.data();
      }
      if (h == nullptr) return Error{kTruncated};
      if (Crc32(h + 4, static_cast<size_t>(total) - 4) != crc) return Error{kBadCrc};
      Cursor c{h + 4 + size_len, static_cast<size_t>(hsize)};
      const uint64_t type = c.Vint(), flags = c.Vint();
      const uint64_t extra = (flags & 0x01) ? c.Vint() : 0;
      const uint64_t data = (flags & 0x02) ? c.Vint() : 0;
      if (!c.ok || extra > c.left) return Error{kBadHeader};
      if (type == 4) return Error{kEncrypted};
      if (type == 5) return Status::Ok();
      if (type == 2) {
        // The extra area is the header's tail. It gets its own cursor and is cut from c, so that a
        // name length too large fails instead of running into the records.
        Cursor x{c.p + (c.left - extra), static_cast<size_t>(extra)};
        c.left -= static_cast<size_t>(extra);
        const uint64_t file_flags = c.Vint(), unpacked = c.Vint(), attr = c.Vint();
        std::optional<int64_t> mtime;
        if (file_flags & 0x02) mtime = c.U32();
        if (file_flags & 0x04) c.U32();
        c.Vint();  // compression information
        const uint64_t host = c.Vint(), name_len = c.Vint();
        const unsigned char* name = c.Bytes(static_cast<size_t>(name_len));
        if (!c.ok) return Error{kBadHeader};
        // Extra records; the file time record (type 3) may carry the mtime.
        while (x.ok && x.left > 0) {
          const uint64_t rsize = x.Vint();
          // Moves x past the whole record before it is looked at, so records of other types, or
          // with bytes left over, are skipped correctly. A record longer than the area ends the
          // loop and keeps the time found so far.
          const unsigned char* rec = x.Bytes(static_cast<size_t>(rsize));
          if (!x.ok) break;
          Cursor r{rec, static_cast<size_t>(rsize)};
          if (r.Vint() != 3) continue;
          const uint64_t tflags = r.Vint();
          if (!(tflags & 0x02)) continue;
          const int64_t t =
              (tflags & 0x01) ? static_cast<int64_t>(r.U32()) : FileTimeToUnix(r.U64());
          // A record cut short leaves the earlier time in place; a complete one replaces the time
          // from the header's fixed fields.
          if (r.ok) mtime = t;
        }
        Entry e;
        e.name.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(name_len));
        e.mode = RarMode(host == 0, host == 1, file_flags & 0x01, attr);
        e.size = (file_flags & 0x08) ? -1 : static_cast<int64_t>(unpacked);
        e.mtime = mtime.value_or(0);
        e.zone = TimeZone::kLocal;
        Status s = visit_(e);
        if (!s.ok()) return Visited(s);
        if (flags & 0x10) return Error{kSplit};
      }
      if (data > f_.size() - pos - total) return Error{kTruncated};
      pos += total + data;
    }
  }

  // Whether the walk's error is the visitor's.
  bool visit_failed() const { return visit_failed_; }

 private:
  // For the visitor's own errors alone: the flag set here makes WalkRar report kVisit instead of
  // kNext.
  Status Visited(Status s) {
    visit_failed_ = true;
    return s;
  }

  const PositionalFile& f_;
  const Visitor& visit_;
  bool visit_failed_ = false;
  ReadWindow window_;
  std::vector<unsigned char> large_;  // a RAR 5 header larger than the window
};

}  // namespace

WalkStatus WalkRar(const std::string& path, const Visitor& visit) {
  PositionalFile f(path);
  Status s = f.Open();
  if (!s.ok()) return {WalkStage::kOpen, s};
  // Eight bytes more than the stub limit, so that a signature starting right at the limit is still
  // read whole.
  const size_t head = static_cast<size_t>(std::min<uint64_t>(f.size(), kMaxStub + 8));
  std::vector<unsigned char> buf(head);
  Result<bool> read = f.ReadAt(0, head, buf.data());
  if (!read.ok()) return {WalkStage::kArchive, read.status()};
  std::string_view text(reinterpret_cast<const char*>(buf.data()), buf.size());
  // Searches for the six bytes both signatures share. A stub may contain them by chance, so a
  // match that completes neither signature moves the search on by one byte.
  for (size_t at = text.find("Rar!\x1a\x07"); at != std::string_view::npos;
       at = text.find("Rar!\x1a\x07", at + 1)) {
    HeaderWalker w(f, visit);
    if (text.substr(at, 7) == std::string_view(kSig4, 7)) {
      s = w.Walk4(at + 7);
    } else if (text.substr(at, 8) == std::string_view(kSig5, 8)) {
      s = w.Walk5(at + 8);
    } else {
      continue;
    }
    // The first complete signature decides the result: when its walk fails, no later one is tried.
    return {w.visit_failed() ? WalkStage::kVisit : WalkStage::kNext, s};
  }
  return {WalkStage::kArchive, Error{"rar: RAR signature not found"}};
}

}  // namespace murvex::archive
