/*
 * Drives PipeReaderGone through descriptors in changing states: pipe ends, a FIFO, a socket, a
 * regular file and /dev/null. The steps build on one another, since closing a descriptor is what
 * creates the next state to check.
 */
#include "base/pipe_reader.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/testing/scratch_dir.h"

namespace murvex {
namespace {

TEST(PipeReaderGoneTest, OnlyAWriteEndWithoutReaders) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  EXPECT_FALSE(PipeReaderGone(p[1])) << "reader still there";
  close(p[0]);
  EXPECT_TRUE(PipeReaderGone(p[1]));
  close(p[1]);
  // The number no longer names an open file, so fstat fails and the answer is false before poll is
  // reached.
  EXPECT_FALSE(PipeReaderGone(p[1])) << "closed descriptor";

  ASSERT_EQ(pipe(p), 0);
  close(p[1]);
  // poll reports POLLHUP on this end, not POLLERR, so testing for POLLERR alone tells the two ends
  // apart.
  EXPECT_FALSE(PipeReaderGone(p[0])) << "read end whose writer has gone";
  close(p[0]);

  // A FIFO that its writer also holds open for reading has a reader.
  testing::ScratchDir dir("murvex-pipe-reader");
  ASSERT_TRUE(dir.ok());
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int rw = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(rw, 0);
  EXPECT_FALSE(PipeReaderGone(rw));
  const int r = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  // A non-blocking write-only open of a FIFO fails with ENXIO unless a reader exists, so this
  // comes after rw and r.
  const int w = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(r, 0);
  ASSERT_GE(w, 0);
  // rw counts as a reader too, so both it and r must go before w reports true.
  close(rw);
  close(r);
  EXPECT_TRUE(PipeReaderGone(w)) << "FIFO whose readers have all gone";
  close(w);

  // No pipes: a socket whose peer has gone is not asked about.
  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  close(s[0]);
  EXPECT_FALSE(PipeReaderGone(s[1]));
  close(s[1]);
  testing::ScratchFile file("murvex-pipe-reader");
  EXPECT_FALSE(PipeReaderGone(file.fd()));
  const int null = open("/dev/null", O_WRONLY);
  EXPECT_FALSE(PipeReaderGone(null));
  close(null);
}

}  // namespace
}  // namespace murvex
