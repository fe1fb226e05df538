// Whether the reader of a pipe has gone, asked without writing to it.
#pragma once

namespace murvex {

// True when fd is the write end of a pipe or FIFO that no process holds open
// for reading any more, so that every write to it would fail with EPIPE (or
// raise SIGPIPE). poll(2) reports POLLERR on such a write end, and a write
// of zero bytes would not tell (it succeeds). False for anything else: no
// pipe (a file, a terminal, a socket), a pipe whose reader is still there,
// the read end, a descriptor that is not open.
bool PipeReaderGone(int fd);

}  // namespace murvex
