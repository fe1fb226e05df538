#include "internal_writers/packed_entries.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace murvex {
namespace {

// mode, size, mtime, zone, then the name's length and bytes.
constexpr size_t kFixed = 4 + 8 + 8 + 1 + 4;
// Blocks are filled to this size, so that growing never copies what is kept
// and never holds twice the rows for a moment.
constexpr size_t kBlock = size_t{1} << 20;

template <typename T>
void Put(std::string& out, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  out.append(b, sizeof v);
}

template <typename T>
T Take(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

}  // namespace

void PackedEntries::Add(const archive::Entry& e) {
  if (overflowed_) return;
  const size_t need = kFixed + e.name.size();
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
  Put(b, e.mode);
  Put(b, e.size);
  Put(b, e.mtime);
  Put(b, static_cast<uint8_t>(e.zone));
  Put(b, static_cast<uint32_t>(e.name.size()));
  b += e.name;
}

void PackedEntries::ForEach(const std::function<bool(const archive::Entry&)>& visit) const {
  archive::Entry e;
  for (const std::string& b : blocks_) {
    const char* p = b.data();
    const char* const end = p + b.size();
    while (p < end) {
      e.mode = Take<archive::EntryMode>(p);
      e.size = Take<int64_t>(p);
      e.mtime = Take<int64_t>(p);
      e.zone = static_cast<archive::TimeZone>(Take<uint8_t>(p));
      const auto len = Take<uint32_t>(p);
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
