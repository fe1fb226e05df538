/*
 * Gathers small writes in buf_ and sends them on through WriteAll, the one place that calls
 * write_. The first errno other than EINTR stays in err_, which every path checks before sending
 * more. FinishOutput comes last, since buffered bytes can fail only once flushed.
 */
#include "base/fd_writer.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "base/syserror.h"

namespace murvex {

bool FdWriter::WriteAll(const char* p, size_t n) {
  while (n > 0 && err_ == 0) {
    ssize_t w = write_(fd_, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      err_ = errno;
      break;
    }
    // After a short write, say 3 of 8 bytes, the loop goes on with the other 5.
    p += w;
    n -= static_cast<size_t>(w);
  }
  return err_ == 0;
}

bool FdWriter::Write(std::string_view data) {
  if (err_ != 0) return false;
  if (data.empty()) return true;
  if (len_ + data.size() <= sizeof(buf_)) {
    memcpy(buf_ + len_, data.data(), data.size());
    len_ += data.size();
    return true;
  }
  if (!WriteAll(buf_, len_)) return false;
  len_ = 0;
  if (data.size() >= sizeof(buf_)) return WriteAll(data.data(), data.size());
  memcpy(buf_, data.data(), data.size());
  len_ = data.size();
  return true;
}

Status FdWriter::Flush() {
  if (len_ > 0) {
    WriteAll(buf_, len_);
    // Cleared even after a failure, as those bytes are given up.
    len_ = 0;
  }
  if (err_ != 0) return Error{"write: " + ErrnoReason(err_)};
  return Status::Ok();
}

Status FinishOutput(FdWriter& out, std::string_view name) {
  if (out.Flush().ok() || out.error() == EPIPE) return Status::Ok();
  return Error{SysError("write", name, out.error())};
}

}  // namespace murvex
