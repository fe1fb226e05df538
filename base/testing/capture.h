// What code under test writes to a file descriptor, read back as a string.
#pragma once

#include <functional>
#include <string>

#include "base/fd_writer.h"
#include "base/result.h"

namespace murvex::testing {

// Everything that can be read from fd until end of file or a read error
// (EIO from a terminal whose other side is closed, for instance).
std::string ReadAll(int fd);

// Runs body with the write end of a fresh pipe, then closes that end and
// returns all that was written; the pipe is drained while body runs, so
// output of any size arrives. Both ends are close-on-exec: a program that
// body starts holds the write end only where body dup2()s it. A pipe that
// cannot be made fails the test, and body does not run.
std::string CaptureFd(const std::function<void(int fd)>& body);

// What writer writes through a pipe (buffered output, flushed after it
// returns), or "error: " and its message when it fails.
std::string Capture(const std::function<Status(FdWriter& out)>& writer);

}  // namespace murvex::testing
