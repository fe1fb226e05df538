#include "previewer/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <iterator>
#include <string>

#include "base/pipe_reader.h"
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

namespace {

// The signals with which a file manager ends a preview it no longer wants.
constexpr int kForwarded[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// The child's process group while we wait for it, and the first forwarded
// signal; written by the handler, so plain atomics of the signal kind.
volatile sig_atomic_t child_group = 0;
volatile sig_atomic_t received = 0;

void ForwardToChild(int sig) {
  const int saved = errno;
  if (received == 0) received = sig;
  if (child_group > 0) kill(-static_cast<pid_t>(child_group), sig);
  errno = saved;
}

// While alive, the forwarded signals are caught by ForwardToChild (those
// that the process was told to ignore stay ignored). Built with the signals
// blocked, so that none slips in between the child's start and the
// handlers; Unblock() lets them in once child_group is set.
class SignalForwarding {
 public:
  SignalForwarding() {
    sigset_t block;
    sigemptyset(&block);
    for (int sig : kForwarded) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &old_mask_);
    struct sigaction forward = {};
    forward.sa_handler = ForwardToChild;
    sigfillset(&forward.sa_mask);
    for (size_t i = 0; i < std::size(kForwarded); ++i) {
      sigaction(kForwarded[i], nullptr, &old_[i]);
      if (old_[i].sa_handler != SIG_IGN) sigaction(kForwarded[i], &forward, nullptr);
    }
    received = 0;
  }
  SignalForwarding(const SignalForwarding&) = delete;
  SignalForwarding& operator=(const SignalForwarding&) = delete;
  ~SignalForwarding() {
    sigset_t block;
    sigfillset(&block);
    sigprocmask(SIG_BLOCK, &block, nullptr);
    child_group = 0;
    for (size_t i = 0; i < std::size(kForwarded); ++i) sigaction(kForwarded[i], &old_[i], nullptr);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }

  // The mask that the process had before: the child's.
  const sigset_t& old_mask() const { return old_mask_; }
  void Unblock(pid_t group) {
    child_group = group;
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }

  // Ends the process as the forwarded signal would have ended it, if one came.
  void DieOfReceivedSignal() {
    const int sig = received;
    if (sig == 0) return;
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action of each is to end the process
  }

 private:
  sigset_t old_mask_;
  struct sigaction old_[std::size(kForwarded)];
};

}  // namespace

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
  // murvex ignores SIGPIPE and SIGXFSZ for its own writes; the child must
  // die of them as usual.
  sigset_t sigdefault;
  sigemptyset(&sigdefault);
  sigaddset(&sigdefault, SIGPIPE);
  sigaddset(&sigdefault, SIGXFSZ);
  SignalForwarding forwarding;
  // A process group of its own, so that a signal that ends murvex reaches
  // everything the command started, and nothing is left holding the output.
  ready = ready && posix_spawnattr_setsigdefault(&attr, &sigdefault) == 0 &&
          posix_spawnattr_setsigmask(&attr, &forwarding.old_mask()) == 0 &&
          posix_spawnattr_setpgroup(&attr, 0) == 0 &&
          posix_spawnattr_setflags(
              &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP) == 0;

  pid_t pid = -1;
  const bool started =
      ready && posix_spawn(&pid, program.c_str(), &actions, &attr, cargv.data(), environ) == 0;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return ChildOutcome::NotStarted();

  forwarding.Unblock(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // Only a SIGCHLD disposition of "ignore" reaps the child behind our back.
    if (errno != EINTR) {
      forwarding.DieOfReceivedSignal();
      return ChildOutcome::Ended(Error{"wait: " + ErrnoReason(errno)});
    }
  }
  forwarding.DieOfReceivedSignal();
  // The reader chose to stop reading: the command died of it as usual, and
  // the preview ends as quietly as when murvex's own writes meet EPIPE.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE && PipeReaderGone(out_fd)) {
    return ChildOutcome::Ended(Status::Ok());
  }
  return ChildOutcome::Ended(ExitOutcome(status));
}

}  // namespace murvex
