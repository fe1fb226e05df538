#include "base/fd_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/testing/scratch_dir.h"

namespace murvex {
namespace {

using murvex::testing::ScratchFile;

// A scratch file that receives what the writer writes. out_ closes fd_ at
// the end: a test that closes it and opens the file again gets its number.
class FdWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(fd_, 0); }
  std::string Contents() const { return out_.Contents(); }

  ScratchFile out_{"murvex-fdw"};
  int fd_ = out_.fd();
  const std::string path_ = out_.path();
};

TEST_F(FdWriterTest, SmallAndLargeWritesArriveInOrder) {
  std::string want;
  {
    FdWriter w(fd_);
    auto put = [&](const std::string& s) {
      EXPECT_TRUE(w.Write(s));
      want += s;
    };
    put("head ");
    EXPECT_EQ(Contents(), "") << "small writes wait in the buffer";
    put(std::string(100 * 1024, 'L'));  // larger than the buffer: straight through
    for (int i = 0; i < 5000; ++i) put("line " + std::to_string(i) + "\n");
    put(std::string(64 * 1024, 'B'));  // exactly the buffer size
    put("");
    put(std::string(64 * 1024 - 1, 'C'));
    ASSERT_TRUE(w.Flush().ok());
    EXPECT_EQ(Contents(), want);
    put("tail");
  }  // the destructor flushes
  EXPECT_TRUE(Contents() == want);
}

TEST_F(FdWriterTest, FirstFailureStopsAllWriting) {
  // Close the descriptor, then give its number to another file: whatever the
  // writer still sent would land there.
  FdWriter w(fd_);
  EXPECT_TRUE(w.Write("lost"));
  ASSERT_EQ(close(fd_), 0);
  EXPECT_FALSE(w.Flush().ok());
  EXPECT_TRUE(w.failed());
  fd_ = open(path_.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd_, 0);
  EXPECT_FALSE(w.Write("small"));
  EXPECT_FALSE(w.Write(std::string(200 * 1024, 'x')));
  Status s = w.Flush();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "write: bad file descriptor");
  EXPECT_EQ(Contents(), "");
}

TEST_F(FdWriterTest, BrokenPipe) {
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  {
    FdWriter w(p[1]);
    EXPECT_TRUE(w.Write("buffered"));
    EXPECT_FALSE(w.Write(std::string(70 * 1024, 'x')));  // flushes, and fails
    for (int i = 0; i < 2; ++i) {
      Status s = w.Flush();
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.message(), "write: broken pipe");  // the first failure, kept
    }
  }
  close(p[1]);
  sigaction(SIGPIPE, &old, nullptr);
}

// A stand-in for write(2) driven by a script: each call takes the next step,
// the last step repeating. A step either accepts up to `accept` bytes into
// `sink` or fails with `err`.
struct Step {
  size_t accept;
  int err;
};
std::vector<Step> script;
size_t next_step;
std::string sink;
size_t calls;

ssize_t ScriptedWrite(int, const void* data, size_t size) {
  ++calls;
  const Step step = script[std::min(next_step++, script.size() - 1)];
  if (step.err != 0) {
    errno = step.err;
    return -1;
  }
  const size_t n = std::min(size, step.accept);
  sink.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

void Script(std::vector<Step> steps) {
  script = std::move(steps);
  next_step = 0;
  sink.clear();
  calls = 0;
}

TEST(FdWriterSeamTest, ShortAndInterruptedWritesAreContinued) {
  // One byte at a time, with an EINTR before every byte: nothing lost,
  // nothing doubled, no failure.
  Script({{0, EINTR}, {1, 0}});
  std::string want;
  for (size_t i = 0; i < 40; ++i) want += "line " + std::to_string(i) + "\n";
  want += std::string(70 * 1024, 'L');  // goes around the buffer
  {
    FdWriter w(7, &ScriptedWrite);
    EXPECT_TRUE(w.Write(want.substr(0, 100)));
    EXPECT_TRUE(w.Write(want.substr(100)));
    EXPECT_TRUE(w.Flush().ok());
    EXPECT_FALSE(w.failed());
    EXPECT_EQ(w.error(), 0);
  }
  EXPECT_EQ(sink.size(), want.size());
  EXPECT_TRUE(sink == want);
}

TEST(FdWriterSeamTest, FailureAfterAShortWriteIsKeptAndStopsWriting) {
  for (int err : {EPIPE, ENOSPC, EIO}) {
    SCOPED_TRACE(err);
    Script({{3, 0}, {0, EINTR}, {0, err}, {100, 0}});
    FdWriter w(7, &ScriptedWrite);
    EXPECT_TRUE(w.Write("abcdefgh"));
    EXPECT_FALSE(w.Flush().ok());
    EXPECT_EQ(w.error(), err);
    const size_t calls_at_failure = calls;
    EXPECT_FALSE(w.Write(std::string(100 * 1024, 'x')));
    EXPECT_FALSE(w.Flush().ok());
    EXPECT_EQ(calls, calls_at_failure) << "wrote again after a failure";
    EXPECT_EQ(sink, "abc");
  }
}

TEST(FinishOutputTest, ClosedPipeIsQuietEveryOtherFailureIsReported) {
  struct Case {
    int err;
    const char* want;
  } cases[] = {
      {0, "<ok>"},
      {EPIPE, "<ok>"},
      {ENOSPC, "write /dev/stdout: no space left on device"},
      {EIO, "write /dev/stdout: input/output error"},
      {EBADF, "write /dev/stdout: bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    Script({{2, 0}, {c.err == 0 ? 100u : 0u, c.err}});
    FdWriter w(7, &ScriptedWrite);
    w.Write("preview text");
    // Buffered writes fail only when flushed: FinishOutput flushes first.
    const Status s = FinishOutput(w, "/dev/stdout");
    EXPECT_EQ(s.ok() ? "<ok>" : s.message(), std::string(c.want));
  }
}

}  // namespace
}  // namespace murvex
