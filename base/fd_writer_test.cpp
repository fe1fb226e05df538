#include "base/fd_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace murvex
