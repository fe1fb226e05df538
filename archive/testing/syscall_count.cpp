#include "archive/testing/syscall_count.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace murvex::archive::testing {

long CountSystemCalls(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    // Stopped until the parent has set up the trace; nothing of body has
    // run before the count starts.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    raise(SIGSTOP);
    body();
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
    ADD_FAILURE() << "cannot trace the child: " << std::strerror(errno);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  // Each call stops the child twice, on entry and on exit; the last one,
  // exit_group, only on entry.
  long stops = 0;
  int deliver = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, deliver) != 0) break;
    if (waitpid(pid, &status, 0) != pid) break;
    if (!WIFSTOPPED(status)) break;
    deliver = 0;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
      ++stops;
    } else {
      deliver = WSTOPSIG(status);  // a signal of the child's own
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "traced child ended with status " << status;
    return -1;
  }
  return (stops + 1) / 2;
}

}  // namespace murvex::archive::testing
