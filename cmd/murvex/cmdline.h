// The command line: `murvex [-c CONFIG] FILEPATH [EXTRAS...]`, plus -h/--help
// and --version, options and positionals mixed in any order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murvex {

struct args {
  std::string Config;               // -c/--config; on entry, the configuration search's result
  std::string FilePath;             // the first positional value
  std::vector<std::string> Extras;  // every further positional value
};

enum class CommandLineOutcome { Run, Help, Version, Error };

struct ParsedCommandLine {
  CommandLineOutcome outcome = CommandLineOutcome::Run;
  std::string error;  // with Error: "unknown argument -x", "missing value for -c"
};

// Reads argv[1..] into a (whose Config holds the search's result on entry;
// argv[0] is skipped, and an empty argv reads nothing). Help wins over an
// error and over --version when "-h" or "--help" stands anywhere before the
// first "--". Only with Run is a complete; otherwise it holds what was read
// before the reading stopped.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& argv, args& a);

// The usage line for program_name, without a line feed:
// "Usage: murvex [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]".
std::string UsageLine(std::string_view program_name);

// The whole help text (version line, usage, the two-column entries);
// config_default is the search's result, shown in brackets when non-empty.
std::string HelpText(std::string_view version, std::string_view program_name,
                     std::string_view config_default);

// The error output: version line, usage line, "error: MESSAGE\n".
std::string ErrorText(std::string_view version, std::string_view program_name,
                      std::string_view message);

// The last path element of argv[0].
std::string ProgramName(std::string_view argv0);

}  // namespace murvex
