// A buffered writer over a file descriptor: small writes collect in a 64 KiB
// buffer, large ones go straight to the descriptor. After the first failed
// write it drops everything, so a preview whose reader has gone (EPIPE once
// SIGPIPE is ignored) stops costing work at once. Not thread-safe; the
// descriptor is borrowed, never closed.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

#include "base/result.h"

namespace murvex {

class FdWriter {
 public:
  // The system call that moves bytes to the descriptor: write(2), or a
  // stand-in through which a test makes writes short, interrupted or failed.
  using WriteCall = ssize_t (*)(int fd, const void* data, size_t size);

  explicit FdWriter(int fd, WriteCall write_call = &::write) : fd_(fd), write_(write_call) {}
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;
  ~FdWriter() { (void)Flush(); }

  // Appends data; returns false once any write has failed.
  bool Write(std::string_view data);
  // Writes out what is buffered. The first failure, with the system's text
  // ("write: broken pipe"), is kept and returned by every later call.
  Status Flush();
  bool failed() const { return err_ != 0; }
  // The errno of the first failed write; 0 while none has failed.
  int error() const { return err_; }

 private:
  bool WriteAll(const char* p, size_t n);

  int fd_;
  WriteCall write_;
  int err_ = 0;
  size_t len_ = 0;
  char buf_[64 * 1024];
};

// Flushes out and judges a preview's output stream, named name in messages
// ("/dev/stdout"): success when every write went through, and also when the
// first failure was EPIPE (the reader chose to stop reading: a quiet end);
// otherwise "write NAME: REASON" for that first failure.
Status FinishOutput(FdWriter& out, std::string_view name);

}  // namespace murvex
