// Runs a program the way the end-to-end tests need: an exact argument vector
// (argv[0] chosen apart from the executable's path), an exact environment
// (nothing inherited), a working directory, and standard output and error
// captured separately. Safe to call from several threads at once.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace murvex::testing {

struct RunRequest {
  std::string path;               // executable, run as given (no PATH lookup)
  std::vector<std::string> argv;  // the whole argument vector, argv[0] included
  std::vector<std::string> env;   // "NAME=value" entries; the child gets exactly these
  std::string cwd;                // working directory; empty keeps the caller's

  // Standard input: this text through a pipe that is closed once written.
  // Without it, standard input is a pipe that stays open, with nothing in it,
  // until the program ends: anything that reads it blocks (and the run ends
  // by the time-out), so a program that is meant to shield its children from
  // its own standard input shows whether it does.
  std::optional<std::string> stdin_data;

  // Standard output on a pipe whose read end is already closed, so that every
  // write to it fails with EPIPE (or raises SIGPIPE). stdout stays empty.
  bool stdout_reader_closed = false;

  // Standard output on this file (opened for writing, not truncated)
  // instead of a pipe, when not empty; stdout then stays empty.
  std::string stdout_path;

  // Descriptor numbers (3 or above) opened on /dev/null and left open across
  // the exec, as a careless parent would leave them. Every other descriptor
  // above 2 is closed in the child.
  std::vector<int> leaked_fds;

  // The program and everything it started are killed after this long.
  int timeout_seconds = 60;
};

struct RunResult {
  std::string out;          // standard output
  std::string err;          // standard error
  bool exited = false;      // ended by exit() (exit_code valid)
  int exit_code = -1;       // its exit status when exited
  int term_signal = 0;      // the signal that ended it when !exited
  bool timed_out = false;   // killed by the time-out
  std::string spawn_error;  // non-empty when the program could not be started

  // "exit 0", "signal 9", "timed out", "spawn failed: ..." for messages.
  std::string Describe() const;
};

// Starts req.path in a process group of its own with signal dispositions at
// their defaults and an empty signal mask, collects its output until both
// pipes close and waits for it. Never throws; a failure to start is reported
// in spawn_error.
RunResult RunBinary(const RunRequest& req);

// Starts req.path as RunBinary does, but with standard input, output and
// error on /dev/null (stdin_data, stdout_path and the time-out are not
// used), and returns at once: the caller ends it and waits for it. -1 when
// it could not be started.
pid_t StartBinary(const RunRequest& req);

}  // namespace murvex::testing
