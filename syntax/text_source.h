// A text read on demand in blocks, with line endings made uniform: every CR
// LF pair becomes one LF and every remaining lone CR an LF. A CR at the end
// of a block becomes an LF at once, and an LF that opens the next block is
// taken as its pair, so that the result never depends on where the blocks
// fall.
//
// Not thread-safe; owns its file descriptor and closes it when destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvex::syntax {

class TextSource {
 public:
  // The block size of file reads.
  static constexpr size_t kBlockSize = 64 * 1024;

  // Opens path for reading and reads its first block, so that a file that
  // cannot be read (a directory, an I/O error) fails here. A regular file is
  // read no further than the size it had when opened, so that one that
  // another process keeps appending to still ends (one that reports no size,
  // as procfs files do, is read to its end). Errors:
  // "open PATH: REASON", "read PATH: REASON".
  static Result<std::unique_ptr<TextSource>> Open(std::string_view path);
  // A source over text held in memory; it never fails. It hands the text out
  // in pieces of at most block bytes, so that tests can cut it anywhere.
  static std::unique_ptr<TextSource> FromString(std::string text, size_t block = kBlockSize);

  ~TextSource();
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  // Appends the next normalised text to out (about one block; never less
  // than one byte before the end). Returns false at the end of the text,
  // with nothing appended. A read error is returned as "read PATH: REASON";
  // after one, further calls return it again. A file that shrinks while it
  // is read gives the text as far as reading found it.
  Result<bool> ReadMore(std::string& out);

  // True once everything has been handed out: the next ReadMore returns
  // false. A source may not know this until a ReadMore returns false; a
  // regular file knows it as soon as its last text is handed out.
  bool AtEnd() const { return eof_ && pending_pos_ == pending_.size(); }

  // The bytes of normalised text handed out so far: how far a reader got.
  size_t HandedOut() const { return handed_out_; }

 private:
  TextSource(int fd, std::string path);

  int fd_;
  std::string path_;
  std::string pending_;  // normalised text not yet handed out
  size_t pending_pos_ = 0;
  size_t block_ = kBlockSize;
  size_t handed_out_ = 0;
  bool skip_lf_ = false;  // the last block read ended in a CR
  bool eof_ = false;
  bool regular_ = false;  // a regular file: read to a full block or its end
  size_t unread_ = SIZE_MAX;  // bytes of the file left to read, of its size at opening
  std::string error_;
  Status Fill();
};

}  // namespace murvex::syntax
