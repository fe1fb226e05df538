#include "archive/tar_walker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/decompressors.h"
#include "archive/file_source.h"

namespace murvex::archive {
namespace {

constexpr size_t kBlock = 512;
// Long names and pax records are read into memory; real ones are far
// smaller than this, and a claimed length beyond it is refused unread.
constexpr uint64_t kMaxRecord = 1 << 20;
constexpr char kOutOfRange[] = "tar: numeric field out of range";

// Reads blocks from src through a buffer; skips what the buffer holds by
// moving in it, and what lies beyond through src.Skip.
class BlockReader {
 public:
  explicit BlockReader(ByteSource& src) : src_(src), buf_(128 * 1024) {}

  // One block into out; false at a clean end of the stream (nothing left).
  Result<bool> Next(char* out) {
    if (end_ - pos_ < kBlock) {
      Status s = Fill();
      if (!s.ok()) return s;
      if (end_ == pos_) return false;
      if (end_ - pos_ < kBlock) return Error{"unexpected EOF"};
    }
    std::memcpy(out, buf_.data() + pos_, kBlock);
    pos_ += kBlock;
    return true;
  }

  Status Skip(uint64_t n) {
    const uint64_t held = end_ - pos_;
    if (n <= held) {
      pos_ += static_cast<size_t>(n);
      return Status::Ok();
    }
    pos_ = end_ = 0;
    return src_.Skip(n - held);
  }

  // n bytes into out (n <= kMaxRecord), then the padding to a whole block.
  Status ReadRecord(uint64_t n, std::string& out) {
    out.clear();
    out.reserve(static_cast<size_t>(n));
    char block[kBlock];
    while (out.size() < n) {
      Result<bool> got = Next(block);
      if (!got.ok()) return got.status();
      if (!got.value()) return Error{"unexpected EOF"};
      out.append(block, std::min<size_t>(kBlock, static_cast<size_t>(n) - out.size()));
    }
    return Status::Ok();
  }

 private:
  // Keeps the partial block and tops the buffer up until it holds one.
  Status Fill() {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    while (end_ < kBlock) {
      Result<size_t> got = src_.Read(buf_.data() + end_, buf_.size() - end_);
      if (!got.ok()) return got.status();
      if (got.value() == 0) break;
      end_ += got.value();
    }
    return Status::Ok();
  }

  ByteSource& src_;
  std::vector<char> buf_;
  size_t pos_ = 0, end_ = 0;
};

std::string_view Field(const char* h, size_t off, size_t len) {
  std::string_view f(h + off, len);
  const size_t nul = f.find('\0');
  return nul == std::string_view::npos ? f : f.substr(0, nul);
}

// An octal number (blanks and NULs around it), or a base-256 one (first
// byte's top bit set; 0xFF marks a negative value).
Result<int64_t> Number(const char* h, size_t off, size_t len) {
  const auto* p = reinterpret_cast<const unsigned char*>(h + off);
  if (p[0] & 0x80) {
    // Big-endian two's complement, the first byte's top bit masked off
    // (0xFF marks a negative value); it must fit in 64 bits.
    const bool negative = p[0] == 0xFF;
    const uint64_t fill = negative ? 0xFF : 0x00;
    uint64_t v = negative ? ~uint64_t{0} : (p[0] & 0x7F);
    for (size_t i = 1; i < len; ++i) {
      if ((v >> 56) != fill) return Error{kOutOfRange};
      v = (v << 8) | p[i];
    }
    const auto sv = static_cast<int64_t>(v);
    if (negative != (sv < 0)) return Error{kOutOfRange};
    return sv;
  }
  size_t i = 0;
  while (i < len && (p[i] == ' ' || p[i] == '\0')) ++i;
  uint64_t v = 0;
  for (; i < len && p[i] >= '0' && p[i] <= '7'; ++i) {
    if (v >> 60) return Error{kOutOfRange};
    v = v * 8 + (p[i] - '0');
  }
  for (; i < len; ++i) {
    if (p[i] != ' ' && p[i] != '\0') return Error{"tar: invalid number in header"};
  }
  // An empty field reads as 0, as every tar reader takes it.
  return static_cast<int64_t>(v);
}

// The stored sum is of the header's bytes with the checksum field read as
// blanks, taken unsigned or (by some old writers) signed.
bool ChecksumOk(const char* h) {
  Result<int64_t> want = Number(h, 148, 8);
  if (!want.ok()) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(h);
  int64_t sum = 8 * ' ', high = 0;
  for (size_t i = 0; i < kBlock; ++i) {
    const unsigned char c = (i >= 148 && i < 156) ? 0 : p[i];
    sum += c;
    high += c >> 7;
  }
  return want.value() == sum || want.value() == sum - 256 * high;
}

bool IsZeroBlock(const char* h) {
  return std::all_of(h, h + kBlock, [](char c) { return c == 0; });
}

// What a pax extended header sets for the next entry.
struct Overrides {
  std::optional<std::string> name;
  std::optional<int64_t> size;
  std::optional<int64_t> mtime;
  std::optional<int64_t> real_size;  // of a sparse file, holes included
};

// A decimal count of any number of digits (leading zeros and all) up to
// limit; a larger one does not fit and makes the header damaged.
Result<uint64_t> Digits(std::string_view v, uint64_t limit) {
  if (v.empty()) return Error{"tar: invalid pax record"};
  uint64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return Error{"tar: invalid pax record"};
    const unsigned d = static_cast<unsigned>(c - '0');
    if (n > (limit - d) / 10) return Error{kOutOfRange};
    n = n * 10 + d;
  }
  return n;
}

Result<int64_t> Decimal(std::string_view v) {
  Result<uint64_t> n = Digits(v, INT64_MAX);
  if (!n.ok()) return n.status();
  return static_cast<int64_t>(n.value());
}

// "[-]seconds[.fraction]", floored to whole seconds.
Result<int64_t> PaxTime(std::string_view v) {
  const bool negative = !v.empty() && v[0] == '-';
  if (negative) v.remove_prefix(1);
  const size_t dot = v.find('.');
  std::string_view frac = dot == std::string_view::npos ? "" : v.substr(dot + 1);
  // A negative time reaches one further: -2^63.
  const uint64_t limit = uint64_t{INT64_MAX} + (negative ? 1 : 0);
  Result<uint64_t> secs = Digits(v.substr(0, dot), limit);
  if (!secs.ok()) return secs.status();
  if (!std::all_of(frac.begin(), frac.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return Error{"tar: invalid pax record"};
  }
  if (!negative) return static_cast<int64_t>(secs.value());
  // Flooring a negative time with a fraction moves it one second down.
  const bool has_frac = frac.find_first_not_of('0') != std::string_view::npos;
  if (has_frac && secs.value() == limit) return Error{kOutOfRange};
  return static_cast<int64_t>(0 - secs.value() - (has_frac ? 1 : 0));
}

// Records are "LEN KEY=VALUE\n", LEN counting the whole record.
Status ParsePax(std::string_view data, Overrides& o) {
  while (!data.empty()) {
    const size_t sp = data.find(' ');
    if (sp == std::string_view::npos || sp == 0 || sp > 19) return Error{"tar: invalid pax record"};
    Result<int64_t> len = Decimal(data.substr(0, sp));
    if (!len.ok()) return len.status();
    if (len.value() <= static_cast<int64_t>(sp) + 1 ||
        static_cast<uint64_t>(len.value()) > data.size() || data[len.value() - 1] != '\n') {
      return Error{"tar: invalid pax record"};
    }
    std::string_view rec = data.substr(sp + 1, len.value() - sp - 2);
    data.remove_prefix(len.value());
    const size_t eq = rec.find('=');
    if (eq == std::string_view::npos || eq == 0) return Error{"tar: invalid pax record"};
    std::string_view key = rec.substr(0, eq), value = rec.substr(eq + 1);
    if (key == "path" || key == "GNU.sparse.name") {
      o.name = std::string(value);
    } else if (key == "size") {
      Result<int64_t> n = Decimal(value);
      if (!n.ok()) return n.status();
      o.size = n.value();
    } else if (key == "GNU.sparse.realsize" || key == "GNU.sparse.size") {
      Result<int64_t> n = Decimal(value);
      if (!n.ok()) return n.status();
      o.real_size = n.value();
    } else if (key == "mtime") {
      Result<int64_t> t = PaxTime(value);
      if (!t.ok()) return t.status();
      o.mtime = t.value();
    }
  }
  return Status::Ok();
}

EntryMode TarMode(int64_t mode, char type) {
  // Type bits count only when nothing lies above them.
  const auto word = static_cast<uint32_t>((mode & ~int64_t{0xFFFF}) ? (mode & 0xFFF) : mode);
  EntryMode m = ModeFromUnix(word);
  switch (type) {
    case '2':
      m |= kModeSymlink;
      break;
    case '3':
      m |= kModeDevice | kModeCharDevice;
      break;
    case '4':
      m |= kModeDevice;
      break;
    case '5':
      m |= kModeDir;
      break;
    case '6':
      m |= kModeNamedPipe;
      break;
    default:
      break;
  }
  return m;
}

// Whole blocks that n data bytes take.
Result<uint64_t> Padded(int64_t n) {
  if (n < 0) return Error{"tar: invalid size in header"};
  const auto u = static_cast<uint64_t>(n);
  if (u > UINT64_MAX - kBlock) return Error{"tar: invalid size in header"};
  return (u + kBlock - 1) / kBlock * kBlock;
}

// The walk over src; visit_failed tells whether its error is visit's.
Status WalkStream(ByteSource& src, const Visitor& visit, bool& visit_failed) {
  BlockReader in(src);
  char h[kBlock];
  Overrides pending;
  std::optional<std::string> long_name;
  bool pending_meta = false;
  std::string record;
  for (;;) {
    Result<bool> got = in.Next(h);
    if (!got.ok()) return got.status();
    if (!got.value()) return pending_meta ? Status(Error{"unexpected EOF"}) : Status::Ok();
    if (IsZeroBlock(h)) {
      // Two zero blocks end the archive; so does the end of the stream
      // after one.
      got = in.Next(h);
      if (!got.ok()) return got.status();
      if (got.value() && !IsZeroBlock(h)) return Error{"tar: invalid header"};
      return pending_meta ? Status(Error{"unexpected EOF"}) : Status::Ok();
    }
    if (!ChecksumOk(h)) return Error{"tar: invalid header"};

    const char type = h[156];
    Result<int64_t> size = Number(h, 124, 12);
    if (!size.ok()) return size.status();
    Result<int64_t> mtime = Number(h, 136, 12);
    if (!mtime.ok()) return mtime.status();
    Result<int64_t> mode = Number(h, 100, 8);
    if (!mode.ok()) return mode.status();

    const std::string_view magic(h + 257, 8);
    const bool ustar = magic.substr(0, 6) == std::string_view("ustar\0", 6);
    const bool gnu = magic == std::string_view("ustar  \0", 8);
    std::string name(Field(h, 0, 100));
    if (ustar && h[345] != '\0') name = std::string(Field(h, 345, 155)) + "/" + name;

    if (type == 'x' || type == 'L' || type == 'K' || (type == 'X' && !gnu)) {
      Result<uint64_t> padded = Padded(size.value());
      if (!padded.ok()) return padded.status();
      if (static_cast<uint64_t>(size.value()) > kMaxRecord)
        return Error{"tar: header record too large"};
      Status s = in.ReadRecord(padded.value(), record);
      if (!s.ok()) return s;
      record.resize(static_cast<size_t>(size.value()));
      if (type == 'L') {
        long_name = std::string(Field(record.data(), 0, record.size()));
      } else if (type != 'K') {
        s = ParsePax(record, pending);
        if (!s.ok()) return s;
      }
      pending_meta = true;
      continue;
    }

    Entry e;
    if (type == 'g') {
      e.name = std::move(name);
      e.mtime = kZeroTime;
      e.zone = TimeZone::kUtc;
    } else {
      e.name = pending.name ? std::move(*pending.name)
               : long_name  ? std::move(*long_name)
                            : std::move(name);
      e.mode = TarMode(mode.value(), type);
      e.size = pending.size.value_or(size.value());
      e.mtime = pending.mtime.value_or(mtime.value());
      e.zone = TimeZone::kLocal;
    }
    char h_sparse[kBlock];
    std::memcpy(h_sparse, h, kBlock);
    // Old GNU sparse files: extension blocks of the sparse map come before the data.
    if (type == 'S' && gnu && h[482] != '\0') {
      for (;;) {
        got = in.Next(h);
        if (!got.ok()) return got.status();
        if (!got.value()) return Error{"unexpected EOF"};
        if (h[504] == '\0') break;
      }
    }
    const bool has_data = !(type >= '1' && type <= '6');
    const int64_t data = type == 'g' ? size.value() : e.size;
    // A sparse file is listed with its whole size; only its data is stored.
    if (pending.real_size) {
      e.size = *pending.real_size;
    } else if (type == 'S' && gnu) {
      Result<int64_t> real = Number(h_sparse, 483, 12);
      if (!real.ok()) return real.status();
      e.size = real.value();
    }
    pending = Overrides{};
    long_name.reset();
    pending_meta = false;
    if (type == 'g') {
      e.size = 0;
    }
    Status s = visit(e);
    visit_failed = !s.ok();
    if (!s.ok()) return s;
    if (has_data) {
      Result<uint64_t> padded = Padded(data);
      if (!padded.ok()) return padded.status();
      s = in.Skip(padded.value());
      if (!s.ok()) return s;
    }
  }
}

}  // namespace

WalkStatus WalkTarStream(ByteSource& src, const Visitor& visit) {
  bool visit_failed = false;
  Status s = WalkStream(src, visit, visit_failed);
  return {visit_failed ? WalkStage::kVisit : WalkStage::kNext, s};
}

template <SourceWrapper Codec>
WalkStatus WalkTar(const std::string& path, const Visitor& visit) {
  Result<std::unique_ptr<ByteSource>> src = OpenFileSource(path);
  if (!src.ok()) return {WalkStage::kOpen, src.status()};
  if constexpr (Codec != nullptr) {
    src = Codec(std::move(src).value());
    if (!src.ok()) return {WalkStage::kArchive, Error{"wrapping file reader: " + src.message()}};
  }
  WalkStatus walked = WalkTarStream(*src.value(), visit);
  if constexpr (Codec != nullptr) {
    if (walked.ok()) return {WalkStage::kNext, src.value()->ReadToEnd()};
  }
  return walked;
}

template WalkStatus WalkTar<nullptr>(const std::string&, const Visitor&);
template WalkStatus WalkTar<NewGzipSource>(const std::string&, const Visitor&);
template WalkStatus WalkTar<NewBzip2Source>(const std::string&, const Visitor&);
template WalkStatus WalkTar<NewXzSource>(const std::string&, const Visitor&);
template WalkStatus WalkTar<NewLz4Source>(const std::string&, const Visitor&);
template WalkStatus WalkTar<NewZstdSource>(const std::string&, const Visitor&);
template WalkStatus WalkTar<NewSnappySource>(const std::string&, const Visitor&);

}  // namespace murvex::archive
