#include "syntax/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/syserror.h"

namespace murvex::syntax {

TextSource::TextSource(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

TextSource::~TextSource() {
  if (fd_ >= 0) close(fd_);
}

Result<std::unique_ptr<TextSource>> TextSource::Open(std::string_view path) {
  std::string p(path);
  const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{SysError("open", p, errno)};
  std::unique_ptr<TextSource> src(new TextSource(fd, std::move(p)));
  struct stat st;
  src->regular_ = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (src->regular_ && st.st_size > 0) src->unread_ = static_cast<size_t>(st.st_size);
  if (Status s = src->Fill(); !s.ok()) return s;
  return src;
}

std::unique_ptr<TextSource> TextSource::FromString(std::string text, size_t block) {
  std::unique_ptr<TextSource> src(new TextSource(-1, ""));
  src->block_ = block == 0 ? 1 : block;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  src->pending_ = std::move(out);
  src->eof_ = true;
  return src;
}

// Reads one block from the file into pending_ (empty here), normalised in
// place. A regular file is read until the block is full or the file ends,
// so that its end is known as soon as its last text is: a short file is
// then lexed knowing it has all of its text.
Status TextSource::Fill() {
  if (!error_.empty()) return Error{error_};
  if (eof_) return Status::Ok();
  pending_.resize(kBlockSize);
  char* block = pending_.data();
  const size_t want = std::min(kBlockSize, unread_);
  size_t len = 0;
  bool end = want == 0;
  while (len < want) {
    const ssize_t n = read(fd_, block + len, want - len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      pending_.clear();
      error_ = SysError("read", path_, errno);
      return Error{error_};
    }
    if (n == 0) {
      end = true;
      break;
    }
    len += static_cast<size_t>(n);
    if (!regular_) break;
  }
  if (unread_ != SIZE_MAX) {
    unread_ -= len;
    end = end || unread_ == 0;
  }
  // CR LF and lone CR become LF; the text only shrinks. A CR that ends the
  // block is an LF at once, and an LF that opens the next block then goes
  // with it.
  size_t i = 0, w = 0;
  if (skip_lf_ && len > 0) {
    skip_lf_ = false;
    if (block[0] == '\n') i = 1;
  }
  while (i < len) {
    const void* cr = memchr(block + i, '\r', len - i);
    const size_t stop = cr ? static_cast<size_t>(static_cast<const char*>(cr) - block) : len;
    if (w != i) memmove(block + w, block + i, stop - i);
    w += stop - i;
    if (!cr) break;
    block[w++] = '\n';
    i = stop + 1;
    if (i == len) {
      skip_lf_ = true;
      break;
    }
    if (block[i] == '\n') ++i;
  }
  pending_.resize(w);
  if (end) {
    eof_ = true;
    close(fd_);
    fd_ = -1;
  }
  return Status::Ok();
}

Result<bool> TextSource::ReadMore(std::string& out) {
  while (pending_pos_ == pending_.size()) {
    pending_.clear();
    pending_pos_ = 0;
    if (eof_) return false;
    if (Status s = Fill(); !s.ok()) return s;
  }
  const size_t n = std::min(block_, pending_.size() - pending_pos_);
  handed_out_ += n;
  if (out.empty() && n == pending_.size()) {
    out.swap(pending_);  // the whole block, without a copy
    pending_.clear();
    return true;
  }
  out.append(pending_, pending_pos_, n);
  pending_pos_ += n;
  return true;
}

}  // namespace murvex::syntax
