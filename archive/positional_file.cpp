#include "archive/positional_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/syserror.h"

namespace murvex::archive {

PositionalFile::~PositionalFile() {
  if (fd_ >= 0) close(fd_);
}

Status PositionalFile::Open() {
  fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return Error{SysError("open", path_, errno)};
  struct stat st;
  if (fstat(fd_, &st) != 0) return Error{SysError("stat", path_, errno)};
  size_ = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  if (S_ISDIR(st.st_mode)) return Error{SysError("read", path_, EISDIR)};
  return Status::Ok();
}

Result<bool> PositionalFile::ReadAt(uint64_t off, size_t n, unsigned char* out) const {
  if (off > size_ || n > size_ - off) return false;
  size_t done = 0;
  while (done < n) {
    const ssize_t got = pread(fd_, out + done, n - done, static_cast<off_t>(off + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error{SysError("read", path_, errno)};
    if (got == 0) return false;  // the file shrank under us
    done += static_cast<size_t>(got);
  }
  return true;
}

Result<const unsigned char*> ReadWindow::At(uint64_t off, size_t n) {
  // Compared as distances into the window: off + n wraps for offsets near
  // 2^64, which a zip's ZIP64 fields can name.
  if (len_ != 0 && off >= start_ && off - start_ <= len_ && n <= len_ - (off - start_)) {
    // A read at the fill's own offset is the same header read again (its
    // fixed part first, then the whole), not a neighbour landing.
    if (off != start_) hit_ = true;
    return buf_.data() + (off - start_);
  }
  if (len_ != 0) size_ = hit_ ? kMax : std::max(kMin, size_ / 2);
  if (off > f_.size() || n > f_.size() - off) return nullptr;
  const size_t len = static_cast<size_t>(std::min<uint64_t>(std::max(size_, n), f_.size() - off));
  // A fill that starts inside the one before (a header longer than the
  // fill its fixed part landed in) keeps what it holds of it and reads
  // only the rest.
  size_t kept = 0;
  if (len_ != 0 && off >= start_ && off - start_ < len_) {
    kept = std::min(len_ - static_cast<size_t>(off - start_), len);
    std::memmove(buf_.data(), buf_.data() + (off - start_), kept);
  }
  Result<bool> got = f_.ReadAt(off + kept, len - kept, buf_.data() + kept);
  if (!got.ok()) return got.status();
  if (!got.value()) return nullptr;
  start_ = off;
  len_ = len;
  hit_ = false;
  return buf_.data() + (off - start_);
}

Result<bool> ReadWindow::Copy(uint64_t off, size_t n, unsigned char* out) const {
  if (off > f_.size() || n > f_.size() - off) return false;
  size_t kept = 0;
  if (len_ != 0 && off >= start_ && off - start_ < len_) {
    kept = std::min(len_ - static_cast<size_t>(off - start_), n);
    std::memcpy(out, buf_.data() + (off - start_), kept);
  }
  return f_.ReadAt(off + kept, n - kept, out + kept);
}

}  // namespace murvex::archive
