// A file read at given offsets (pread), with its size known up front so
// that a range a header claims is checked against the real file before it
// is read. Owns the descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace murvex::archive {

class PositionalFile {
 public:
  explicit PositionalFile(std::string path) : path_(std::move(path)) {}
  ~PositionalFile();
  PositionalFile(const PositionalFile&) = delete;
  PositionalFile& operator=(const PositionalFile&) = delete;

  // Opens the file; the system's text on failure ("open /x: ...").
  Status Open();
  uint64_t size() const { return size_; }

  // Reads the n bytes at off into out. false (and nothing read) when the
  // range does not lie inside the file; an error when reading fails.
  Result<bool> ReadAt(uint64_t off, size_t n, unsigned char* out) const;

 private:
  std::string path_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

// Small reads near each other through one window, so that a walk over
// headers that sit close together costs few system calls. The window is
// 64 KiB while reads keep landing in it, and shrinks towards 4 KiB while
// each one misses, so that headers far apart (between large entries) cost
// a page each, not 64 KiB. No byte is read twice for a read that starts
// inside the window and runs past it (a header longer than the fill its
// fixed part landed in).
class ReadWindow {
 public:
  static constexpr size_t kMaxRead = 64 * 1024;

  explicit ReadWindow(const PositionalFile& f) : f_(f), buf_(kMax) {}
  // The n bytes (n <= kMaxRead) at off; null when they do not lie inside
  // the file. Valid until the next call.
  Result<const unsigned char*> At(uint64_t off, size_t n);
  // The n bytes at off into out, for a read of any length: what the
  // window holds of them is copied, the rest read. false (and nothing
  // read) when they do not lie inside the file. The window is unchanged.
  Result<bool> Copy(uint64_t off, size_t n, unsigned char* out) const;

 private:
  static constexpr size_t kMax = kMaxRead, kMin = 4 * 1024;
  const PositionalFile& f_;
  std::vector<unsigned char> buf_;
  uint64_t start_ = 0;
  size_t len_ = 0;
  size_t size_ = kMax;  // the next fill's length
  bool hit_ = false;    // whether a read past the fill's offset landed in the window
};

}  // namespace murvex::archive
