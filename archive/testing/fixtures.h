// Archives for tests, made where the test runs by the real producers
// (Python's zipfile and tarfile, GNU tar, bsdtar, zip, git, the compressor
// command-line tools), and a local time zone that a test can pin.
#pragma once

#include <string>

namespace murvex::archive::testing {

// Runs script with /bin/sh -e in dir. A failure (exit status, or a producer
// that is missing) fails the running test non-fatally, with the script's
// output; returns whether it succeeded.
bool Sh(const std::string& dir, const std::string& script);

// Runs a Python 3 program (Debian's interpreter) in dir, as Sh does.
bool Python(const std::string& dir, const std::string& program);

// A Python 3 program that writes its standard input to standard output in
// the snappy framing format (python3-snappy, with the CRC-32C computed in
// Python, since that package's own extension is broken on Debian 12).
extern const char kSnappyFrameProgram[];

// Sets TZ for the life of the object and makes the C library read it; puts
// the old value back afterwards. Tests give POSIX zone rules ("IST-5:30"),
// which need no time-zone database on the machine.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace murvex::archive::testing
