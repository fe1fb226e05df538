#include "base/pipe_reader.h"

#include <poll.h>
#include <sys/stat.h>

namespace murvex {

bool PipeReaderGone(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  // No events asked for: POLLERR and POLLHUP are reported all the same, and
  // POLLERR on a pipe means a write end without readers.
  struct pollfd p = {fd, 0, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}

}  // namespace murvex
