// Reading the configuration file: lines and words.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace murvex {

// Reads a file line by line. A line ends at a line feed; one carriage return
// before it (or at the very end of a last line without a line feed) is
// removed. A line that, with its line end, exceeds kMaxLine bytes, and a read
// error, end the reading as if the file ended there (the bytes read before a
// read error still make a last line). Owns the FILE it is given, which must
// not be null; reads it in large blocks through its own buffer, allocated at
// the first call.
class LineReader {
 public:
  static constexpr size_t kMaxLine = 65536;

  explicit LineReader(FILE* file) : file_(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  // Fills line with the next line; false at the end of the reading.
  bool Next(std::string& line);

 private:
  // Room for a longest line and its line feed, plus one byte that tells a
  // last line of exactly kMaxLine bytes from a longer one.
  static constexpr size_t kBufSize = kMaxLine + 1;

  FILE* file_;
  std::unique_ptr<char[]> buf_;
  size_t start_ = 0;  // first unread byte in buf_
  size_t end_ = 0;    // end of the bytes read into buf_
  bool eof_ = false;  // the file gave its last byte (or failed)
  bool done_ = false;
};

// Splits text into words at runs of Unicode White_Space (ASCII blanks and
// controls \t\n\v\f\r, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000). Bytes that are not valid UTF-8 are never white
// space. The views point into text.
std::vector<std::string_view> SplitWords(std::string_view text);

}  // namespace murvex
