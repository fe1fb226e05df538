// The entries of an archive walk, kept for the listing table, which can
// only be written once every row's width is known. They are packed one
// after another in blocks of memory (a few varints and the name's
// bytes, no per-row allocation), up to a budget of bytes: past it, the
// entries are dropped and the lister walks the archive a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archive/entry.h"

namespace murvex {

class PackedEntries {
 public:
  explicit PackedEntries(size_t budget) : budget_(budget) {}

  // Keeps e, unless the entries kept would then take more than the budget:
  // then it frees them all and keeps none from then on (overflowed()).
  void Add(const archive::Entry& e);
  bool overflowed() const { return overflowed_; }

  // Calls visit with each entry kept, in the order they were added, until
  // it returns false.
  void ForEach(const std::function<bool(const archive::Entry&)>& visit) const;

 private:
  size_t budget_;
  size_t held_ = 0;  // bytes reserved by blocks_
  bool overflowed_ = false;
  std::vector<std::string> blocks_;
};

// A running digest of a walk's entries, so that a second walk can tell
// whether it met the same entries as the first: seed, then each entry's
// fields and name mixed in.
uint64_t DigestEntry(uint64_t digest, const archive::Entry& e);

}  // namespace murvex
