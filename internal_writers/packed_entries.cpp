#include "internal_writers/packed_entries.h"

#include <algorithm>
#include <string_view>

namespace murvex {
namespace {

// An entry is the zone, then mode, size, mtime (zigzagged) and the name's
// length as varints, then the name's bytes: 12 bytes for a common entry
// besides its name, 41 at most.
constexpr size_t kMostFixed = 1 + 5 + 10 + 10 + 5;
// Blocks are filled to this size, so that growing never copies what is kept
// and never holds twice the rows for a moment.
constexpr size_t kBlock = size_t{1} << 20;

void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>(v | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

uint64_t TakeVarint(const char*& p) {
  uint64_t v = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    v |= uint64_t{b & 0x7Fu} << shift;
    if (b < 0x80) return v;
  }
}

uint64_t Zigzag(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
int64_t Unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

}  // namespace

void PackedEntries::Add(const archive::Entry& e) {
  if (overflowed_) return;
  const size_t need = kMostFixed + e.name.size();
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
    const size_t size = std::max(kBlock, need);
    if (held_ + size > budget_) {
      overflowed_ = true;
      blocks_ = {};
      held_ = 0;
      return;
    }
    blocks_.emplace_back().reserve(size);
    held_ += blocks_.back().capacity();
  }
  std::string& b = blocks_.back();
  b += static_cast<char>(e.zone);
  PutVarint(b, e.mode);
  PutVarint(b, Zigzag(e.size));
  PutVarint(b, Zigzag(e.mtime));
  PutVarint(b, e.name.size());
  b += e.name;
}

void PackedEntries::ForEach(const std::function<bool(const archive::Entry&)>& visit) const {
  archive::Entry e;
  for (const std::string& b : blocks_) {
    const char* p = b.data();
    const char* const end = p + b.size();
    while (p < end) {
      e.zone = static_cast<archive::TimeZone>(*p++);
      e.mode = static_cast<archive::EntryMode>(TakeVarint(p));
      e.size = Unzigzag(TakeVarint(p));
      e.mtime = Unzigzag(TakeVarint(p));
      const auto len = static_cast<size_t>(TakeVarint(p));
      e.name.assign(p, len);
      p += len;
      if (!visit(e)) return;
    }
  }
}

uint64_t DigestEntry(uint64_t digest, const archive::Entry& e) {
  auto mix = [&digest](uint64_t v) {
    digest ^= v + 0x9e3779b97f4a7c15 + (digest << 6) + (digest >> 2);
  };
  mix(e.mode);
  mix(static_cast<uint64_t>(e.size));
  mix(static_cast<uint64_t>(e.mtime));
  mix(static_cast<uint64_t>(e.zone));
  mix(std::hash<std::string_view>{}(e.name));
  return digest;
}

}  // namespace murvex
