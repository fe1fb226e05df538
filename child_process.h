// Running a preview command as a child process (spawn.cpp). Not named
// spawn.h: that would hide the system header from every file of the project.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// Starts program with argv (argv[0] as given), the inherited environment and
// working directory, standard input on /dev/null, standard output on out_fd,
// standard error shared, and the default SIGPIPE disposition; then waits for
// it. Returns its outcome as ExitOutcome does. When it cannot be started,
// the result is nullopt and nothing ran.
std::optional<Status> RunChild(const std::string& program, const std::vector<std::string>& argv,
                               int out_fd);

}  // namespace murvex
