#include "previewer/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <string>

#include "base/syserror.h"

extern char** environ;

namespace murvex {

std::optional<std::string> LookPath(std::string_view word, const char* path_env) {
  if (word.find('/') != std::string_view::npos) return std::string(word);
  // An unset or empty PATH names no directory at all; only an empty element
  // of a non-empty PATH stands for the current directory.
  if (path_env == nullptr || *path_env == '\0') return std::nullopt;
  std::string_view path(path_env);
  std::string candidate;
  for (;;) {
    const size_t colon = path.find(':');
    const std::string_view dir = path.substr(0, colon);
    candidate.assign(dir.empty() ? std::string_view(".") : dir);
    candidate += '/';
    candidate.append(word);
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0111) != 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    path.remove_prefix(colon + 1);
  }
}

std::string SignalName(int sig) {
  static constexpr const char* kNames[] = {
      "hangup",
      "interrupt",
      "quit",
      "illegal instruction",
      "trace/breakpoint trap",
      "aborted",
      "bus error",
      "floating point exception",
      "killed",
      "user defined signal 1",
      "segmentation fault",
      "user defined signal 2",
      "broken pipe",
      "alarm clock",
      "terminated",
      "stack fault",
      "child exited",
      "continued",
      "stopped (signal)",
      "stopped",
      "stopped (tty input)",
      "stopped (tty output)",
      "urgent I/O condition",
      "CPU time limit exceeded",
      "file size limit exceeded",
      "virtual timer expired",
      "profiling timer expired",
      "window changed",
      "I/O possible",
      "power failure",
      "bad system call",
  };
  if (sig >= 1 && sig <= 31) return kNames[sig - 1];
  return "signal " + std::to_string(sig);
}

Status ExitOutcome(int wait_status) {
  if (WIFEXITED(wait_status)) {
    const int code = WEXITSTATUS(wait_status);
    if (code == 0) return Status::Ok();
    return Error{"exit status " + std::to_string(code)};
  }
  std::string text = "signal: " + SignalName(WTERMSIG(wait_status));
  if (WCOREDUMP(wait_status)) text += " (core dumped)";
  return Error{std::move(text)};
}

ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& argv,
                      int out_fd) {
  std::vector<char*> cargv;
  cargv.reserve(argv.size() + 1);
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return ChildOutcome::NotStarted();
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ChildOutcome::NotStarted();
  }
  // The output goes into place before standard input is replaced, so that an
  // out_fd of 0 is still the caller's stream when it is copied.
  bool ready = out_fd == 1 || posix_spawn_file_actions_adddup2(&actions, out_fd, 1) == 0;
  ready = ready && posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
  // Descriptors that the file manager left open to us are none of the
  // command's business: it gets the three standard ones only.
  ready = ready && posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
  // murvex ignores SIGPIPE for its own writes; the child must die of it as usual.
  sigset_t sigdefault;
  sigemptyset(&sigdefault);
  sigaddset(&sigdefault, SIGPIPE);
  ready = ready && posix_spawnattr_setsigdefault(&attr, &sigdefault) == 0 &&
          posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF) == 0;

  pid_t pid = -1;
  const bool started =
      ready && posix_spawn(&pid, program.c_str(), &actions, &attr, cargv.data(), environ) == 0;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return ChildOutcome::NotStarted();

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // Only a SIGCHLD disposition of "ignore" reaps the child behind our back.
    if (errno != EINTR) return ChildOutcome::Ended(Error{"wait: " + ErrnoReason(errno)});
  }
  return ChildOutcome::Ended(ExitOutcome(status));
}

}  // namespace murvex
