/*
 * Spawns a program with exact arguments, environment and descriptors and gathers what it prints. A
 * captured run uses three pipes: file actions put the child's ends on 0, 1 and 2, the parent drops
 * its copies, one poll loop feeds input and drains output until both output pipes end, and a wait
 * loop then collects the exit status. One deadline covers both loops. The fire-and-forget start
 * shares the spawn step but returns the pid at once.
 */
#include "tests/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace murvex::testing {
namespace {

// Writing stdin to a program that has stopped reading must be an EPIPE for
// us, not our death. And descriptors 0 to 2 must be taken, or a new pipe
// could land on one of them and be clobbered by the dup2 meant for it.
void PrepareProcessOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    signal(SIGPIPE, SIG_IGN);
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
    }
  });
}

// Close-on-exec keeps a child spawned by another thread from holding these ends open and delaying
// end of file; the dup2 copies on 0 to 2 lose that flag. -1 marks an end that is closed or not yet
// opened.
struct Pipe {
  int r = -1;
  int w = -1;
  bool Open() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    r = fds[0];
    w = fds[1];
    return true;
  }
};

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::vector<char*> CStrings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  out.reserve(v.size() + 1);
  for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Reads what is there; false once the pipe is at its end (or broken).
bool Drain(int fd, std::string& into) {
  char buf[65536];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void Decode(int status, RunResult& res) {
  if (WIFEXITED(status)) {
    res.exited = true;
    res.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    res.term_signal = WTERMSIG(status);
  }
}

// Signal dispositions at their defaults, an empty mask, a process group of
// its own.
void InitAttributes(posix_spawnattr_t& attr) {
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Ignored signals stay ignored across exec, so without this reset the child would inherit the
  // SIGPIPE setting from PrepareProcessOnce and could not die of a broken pipe.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
}

// Starts req's program with the file actions fa (which it completes with the
// working directory and then destroys); posix_spawn's result.
int Spawn(const RunRequest& req, posix_spawn_file_actions_t& fa, pid_t& pid) {
  // Added after the caller's actions, so a relative stdout_path is opened from the caller's
  // directory, not from cwd.
  if (!req.cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, req.cwd.c_str());
  posix_spawnattr_t attr;
  InitAttributes(attr);
  std::vector<char*> argv = CStrings(req.argv);
  std::vector<char*> envp = CStrings(req.env);
  const int rc = posix_spawn(&pid, req.path.c_str(), &fa, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  return rc;
}

}  // namespace

pid_t StartBinary(const RunRequest& req) {
  PrepareProcessOnce();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  pid_t pid = -1;
  return Spawn(req, fa, pid) == 0 ? pid : -1;
}

std::string RunResult::Describe() const {
  if (!spawn_error.empty()) return "spawn failed: " + spawn_error;
  if (timed_out) return "timed out";
  if (exited) return "exit " + std::to_string(exit_code);
  return "signal " + std::to_string(term_signal);
}

RunResult RunBinary(const RunRequest& req) {
  PrepareProcessOnce();
  RunResult res;
  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) {
    res.spawn_error = std::string("pipe: ") + strerror(errno);
    return res;
  }
  // Closed before the spawn, so even the child's first write finds no reader; at -1 it also stays
  // out of the poll loop.
  if (req.stdout_reader_closed) CloseFd(out.r);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The order matters: dup2 needs the pipe ends that closefrom closes, and the leaked descriptors
  // are opened after closefrom or they would be closed again.
  posix_spawn_file_actions_adddup2(&fa, in.r, 0);
  if (req.stdout_path.empty()) {
    posix_spawn_file_actions_adddup2(&fa, out.w, 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, req.stdout_path.c_str(), O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&fa, err.w, 2);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  for (int fd : req.leaked_fds) {
    posix_spawn_file_actions_addopen(&fa, fd, "/dev/null", O_RDONLY, 0);
  }
  pid_t pid = -1;
  const int rc = Spawn(req, fa, pid);
  // While the parent holds a write end, out.r and err.r cannot reach end of file and the loop
  // below would not finish.
  CloseFd(in.r);
  CloseFd(out.w);
  CloseFd(err.w);
  if (rc != 0) {
    res.spawn_error = req.path + ": " + strerror(rc);
    CloseFd(in.w);
    CloseFd(out.r);
    CloseFd(err.r);
    return res;
  }

  std::string pending;
  if (req.stdin_data) {
    pending = *req.stdin_data;
    // A blocking write of more than the pipe holds could deadlock with a child that is itself
    // stuck writing output nobody drains.
    fcntl(in.w, F_SETFL, O_NONBLOCK);
    if (pending.empty()) CloseFd(in.w);
  }
  size_t written = 0;

  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(req.timeout_seconds);
  auto kill_on_deadline = [&] {
    if (!res.timed_out && Clock::now() >= deadline) {
      res.timed_out = true;
      kill(-pid, SIGKILL);  // the group we made for it: the program and its children
    }
  };

  // A grandchild that holds an output pipe keeps this loop going after the program has exited,
  // until the deadline kills the group.
  while (out.r >= 0 || err.r >= 0) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out.r >= 0) fds[out_i = n++] = {out.r, POLLIN, 0};
    if (err.r >= 0) fds[err_i = n++] = {err.r, POLLIN, 0};
    if (req.stdin_data && in.w >= 0) fds[in_i = n++] = {in.w, POLLOUT, 0};
    int ready = poll(fds, n, 100);
    kill_on_deadline();
    if (ready <= 0) continue;
    if (out_i >= 0 && fds[out_i].revents && !Drain(out.r, res.out)) CloseFd(out.r);
    if (err_i >= 0 && fds[err_i].revents && !Drain(err.r, res.err)) CloseFd(err.r);
    if (in_i >= 0 && fds[in_i].revents) {
      ssize_t w = write(in.w, pending.data() + written, pending.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == pending.size()) {
        CloseFd(in.w);
      }
    }
  }

  int status = 0;
  for (;;) {
    // The program may close its outputs and run on, so this wait does not block and the deadline
    // still applies.
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) break;
    kill_on_deadline();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Without stdin_data this end has stayed open until now, so a child reading its input blocked
  // instead of seeing end of file.
  CloseFd(in.w);
  Decode(status, res);
  return res;
}

}  // namespace murvex::testing
