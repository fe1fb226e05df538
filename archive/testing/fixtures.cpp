/*
 * Runs shell scripts and Python programs that build test archives, and pins the time zone. Python
 * stores its program in a file and runs it through Sh, which collects the output and reports a
 * failure to the running test. The zone belongs to the whole process, so nested ScopedTimeZone
 * objects must end in reverse order.
 */
#include "archive/testing/fixtures.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "base/testing/file_util.h"

namespace murvex::archive::testing {
namespace {

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

bool Sh(const std::string& dir, const std::string& script) {
  const std::string cmd = "cd " + Quote(dir) + " && /bin/sh -e -c " + Quote(script) + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot start: " << script;
    return false;
  }
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  // This is the raw wait status: exit code 1 shows as 256.
  if (status != 0) {
    ADD_FAILURE() << "fixture script failed (status " << status << "):\n" << script << "\n" << out;
    return false;
  }
  return true;
}

const char kSnappyFrameProgram[] = R"(
import sys
import snappy.snappy as s
def crc32c(data):
    crc = 0xFFFFFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ (0x82F63B78 if crc & 1 else 0)
    return crc ^ 0xFFFFFFFF
s._crc32c = crc32c
s.stream_compress(sys.stdin.buffer, sys.stdout.buffer)
)";

bool Python(const std::string& dir, const std::string& program) {
  murvex::testing::WriteFile(dir + "/.fixture.py", program);
  return Sh(dir, "/usr/bin/python3 .fixture.py && rm .fixture.py");
}

ScopedTimeZone::ScopedTimeZone(const char* tz) {
  if (const char* old = std::getenv("TZ")) {
    had_ = true;
    old_ = old;
  }
  setenv("TZ", tz, 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  // An empty TZ is not the same as none, so had_ tells them apart.
  if (had_) {
    setenv("TZ", old_.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace murvex::archive::testing
