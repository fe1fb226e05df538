// Fuzzes the command-line reader. The input, split at NUL bytes, is the whole
// argument vector: its first element is argv[0] (also fed to ProgramName),
// and an empty input is an empty vector.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/murvex/cmdline.h"

namespace {

using murvex::CommandLineOutcome;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool IsOption(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && arg.find_first_not_of('-') != std::string_view::npos;
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// No argument vector holds a NUL, so the reader cannot produce this value.
const std::string kUnsetConfig("\0unset", 6);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> argv;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t pos = 0; size > 0;) {
    const size_t nul = input.find('\0', pos);
    argv.emplace_back(input.substr(pos, nul - pos));
    if (nul == std::string_view::npos) break;
    pos = nul + 1;
  }

  if (!argv.empty()) {
    const std::string name = murvex::ProgramName(argv[0]);
    Check(!name.empty());
    Check(name == "/" || name.find('/') == std::string::npos);
  }

  murvex::args a;
  a.Config = kUnsetConfig;
  const murvex::ParsedCommandLine parsed = murvex::ParseCommandLine(argv, a);

  const auto rest = argv.size() > 1 ? argv.begin() + 1 : argv.end();
  auto given = [&](std::string_view s) { return std::find(rest, argv.end(), s) != argv.end(); };
  const auto first_dd = std::find(rest, argv.end(), "--");
  const bool help_before_dd = std::any_of(rest, first_dd, IsHelp);
  const bool any_dash =
      std::any_of(rest, argv.end(), [](const std::string& s) { return !s.empty() && s[0] == '-'; });

  Check(parsed.outcome == CommandLineOutcome::Help || !help_before_dd);
  Check(parsed.outcome == CommandLineOutcome::Error || parsed.error.empty());
  switch (parsed.outcome) {
    case CommandLineOutcome::Help:
      Check(std::any_of(rest, argv.end(), IsHelp));
      break;
    case CommandLineOutcome::Version:
      Check(given("--version"));
      break;
    case CommandLineOutcome::Error: {
      // The message names the offending argument verbatim.
      const std::string_view e = parsed.error;
      std::string_view arg;
      if (e.starts_with("unknown argument ")) {
        arg = e.substr(17);
      } else if (e.starts_with("missing value for ")) {
        arg = e.substr(18);
      } else {
        __builtin_trap();
      }
      Check(IsOption(arg) && given(arg));
      break;
    }
    case CommandLineOutcome::Run: {
      // Every positional value is an argument given, and "--" never becomes one.
      Check(a.FilePath != "--" && (a.FilePath.empty() || given(a.FilePath)));
      for (const std::string& e : a.Extras) Check(e != "--" && given(e));
      Check(a.Extras.size() + 1 < argv.size() || a.Extras.empty());
      // An empty FilePath with extras needs an empty first positional value.
      Check(!a.FilePath.empty() || a.Extras.empty() || given(""));
      // Before any "--" every positional value is a non-option.
      if (!given("--")) {
        Check(!IsOption(a.FilePath));
        for (const std::string& e : a.Extras) Check(!IsOption(e));
      }
      // Config is untouched, or an argument, or the value after an option's "=".
      if (a.Config != kUnsetConfig) {
        Check(any_dash);
        Check(given(a.Config) || std::any_of(rest, argv.end(), [&](const std::string& s) {
                const size_t eq = s.find('=');
                return IsOption(s) && eq != std::string::npos && s.substr(eq + 1) == a.Config;
              }));
      }
      // Without any dash the arguments are the positional values, in order.
      if (!any_dash) {
        Check(a.Config == kUnsetConfig);
        Check(a.FilePath == (argv.size() > 1 ? argv[1] : std::string()));
        Check(std::equal(a.Extras.begin(), a.Extras.end(),
                         argv.size() > 2 ? argv.begin() + 2 : argv.end(), argv.end()));
      }
      break;
    }
  }
  return 0;
}
