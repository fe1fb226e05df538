#include "previewer/config_lines.h"

#include <cstring>

namespace murvex {

LineReader::~LineReader() { fclose(file_); }

bool LineReader::Next(std::string& line) {
  if (done_) return false;
  if (!buf_) buf_.reset(new char[kBufSize]);
  char* const b = buf_.get();
  size_t scanned = start_;  // bytes before this hold no line feed
  for (;;) {
    if (const void* lf = memchr(b + scanned, '\n', end_ - scanned)) {
      size_t len = static_cast<const char*>(lf) - (b + start_);
      if (len + 1 > kMaxLine) break;
      size_t n = len;
      if (n > 0 && b[start_ + n - 1] == '\r') --n;
      line.assign(b + start_, n);
      start_ += len + 1;
      return true;
    }
    const size_t pending = end_ - start_;
    if (pending > kMaxLine) break;  // no line end can make it fit any more
    if (eof_) {
      if (pending == 0) break;
      size_t n = pending;
      if (b[start_ + n - 1] == '\r') --n;
      line.assign(b + start_, n);
      start_ = end_;
      return true;
    }
    // Move the partial line to the front; with pending <= kMaxLine at least
    // one byte of room is left for the read.
    if (start_ > 0) {
      memmove(b, b + start_, pending);
      start_ = 0;
      end_ = pending;
    }
    scanned = end_;
    const size_t want = kBufSize - end_;
    const size_t got = fread(b + end_, 1, want, file_);
    end_ += got;
    if (got < want) eof_ = true;  // end of file or a read error: both end the reading
  }
  done_ = true;
  return false;
}

namespace {

bool IsWideSpace(unsigned cp) {
  return cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 ||
         cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

// Byte length of the white-space character that starts p (n > 0 bytes), or 0.
// Only the leads C2, E1, E2 and E3 can begin one; their sequences are decoded
// here, so an invalid or truncated sequence is never taken for space.
size_t SpaceLen(const unsigned char* p, size_t n) {
  const unsigned c = p[0];
  if (c < 0x80) return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
  if (c == 0xC2) return (n >= 2 && (p[1] == 0x85 || p[1] == 0xA0)) ? 2 : 0;
  if (c >= 0xE1 && c <= 0xE3 && n >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    const unsigned cp = ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return IsWideSpace(cp) ? 3 : 0;
  }
  return 0;
}

}  // namespace

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (size_t s = SpaceLen(p + i, n - i)) {
      i += s;
      continue;
    }
    const size_t start = i++;
    // A byte that starts no space is part of the word, also inside a
    // multi-byte character: continuation bytes never start a space.
    while (i < n && SpaceLen(p + i, n - i) == 0) ++i;
    words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace murvex
