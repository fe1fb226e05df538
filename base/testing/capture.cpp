#include "base/testing/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace murvex::testing {

std::string ReadAll(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return out;
    }
  }
}

std::string CaptureFd(const std::function<void(int fd)>& body) {
  // Close-on-exec: a stray copy of the write end in a program that outlives
  // body would hold back the end of file.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return "";
  }
  std::string out;
  std::thread reader([&out, fd = fds[0]] { out = ReadAll(fd); });
  body(fds[1]);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  return out;
}

std::string Capture(const std::function<Status(FdWriter& out)>& writer) {
  Status status;
  const std::string out = CaptureFd([&](int fd) {
    FdWriter w(fd);
    status = writer(w);
    (void)w.Flush();
  });
  return status.ok() ? out : "error: " + status.message();
}

}  // namespace murvex::testing
