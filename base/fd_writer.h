// A buffered writer over a file descriptor: small writes collect in a 64 KiB
// buffer, large ones go straight to the descriptor. After the first failed
// write it drops everything, so a preview whose reader has gone (EPIPE once
// SIGPIPE is ignored) stops costing work at once. Not thread-safe; the
// descriptor is borrowed, never closed.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/result.h"

namespace murvex {

class FdWriter {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;
  ~FdWriter() { (void)Flush(); }

  // Appends data; returns false once any write has failed.
  bool Write(std::string_view data);
  // Writes out what is buffered. The first failure, with the system's text
  // ("write: broken pipe"), is kept and returned by every later call.
  Status Flush();
  bool failed() const { return err_ != 0; }

 private:
  bool WriteAll(const char* p, size_t n);

  int fd_;
  int err_ = 0;
  size_t len_ = 0;
  char buf_[64 * 1024];
};

}  // namespace murvex
