// Running a preview command as a child process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace murvex {

// The program that runs for a command word: the word itself when it contains
// "/", else the first PATH candidate (elements split at ":", an empty element
// meaning the current directory) that exists, is not a directory and has an
// execute bit set. Empty optional when none qualifies.
std::optional<std::string> LookPath(std::string_view word, const char* path_env);

// The outcome of a wait status as an error text: none for exit 0, "exit
// status N", "signal: NAME" (" (core dumped)" appended when a core was left).
Status ExitOutcome(int wait_status);

// The name of a Linux signal as the outcome text shows it ("broken pipe");
// "signal N" above 31.
std::string SignalName(int sig);

// What became of a command: either it could not be started (and nothing
// ran), or it ran and ended with an outcome, success or an error text such as
// "exit status 2".
class [[nodiscard]] ChildOutcome {
 public:
  static ChildOutcome NotStarted() { return ChildOutcome(false, Status::Ok()); }
  static ChildOutcome Ended(Status outcome) { return ChildOutcome(true, std::move(outcome)); }

  bool started() const { return started_; }
  // How the command ended. Precondition: started().
  const Status& outcome() const {
    if (!started_) internal::ResultMisuse("outcome() of a command that never started");
    return outcome_;
  }

 private:
  ChildOutcome(bool started, Status outcome) : started_(started), outcome_(std::move(outcome)) {}

  bool started_;
  Status outcome_;
};

// Starts program with argv (argv[0] as given), the inherited environment and
// working directory, standard input on /dev/null, standard output on out_fd,
// standard error shared, the default SIGPIPE and SIGXFSZ dispositions, in a
// process group of its own; then waits for it, with no time limit. The
// outcome is ExitOutcome's, except that a death by SIGPIPE while out_fd is a
// pipe without a reader is success (the reader chose to stop reading; see
// PipeReaderGone); a failed wait is "wait: REASON".
//
// While it waits, SIGTERM, SIGINT, SIGHUP and SIGQUIT (unless ignored) are
// passed on to the child's process group; once the child has ended, the
// process then ends as the first of them would have ended it, and RunChild
// does not return.
ChildOutcome RunChild(const std::string& program, const std::vector<std::string>& argv, int out_fd);

}  // namespace murvex
