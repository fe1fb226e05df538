/*
 * Reads the words of a command line into args and an outcome, and builds the usage, help and error
 * texts. ReadArguments makes one pass from left to right and stops at the first help word, version
 * word or problem. After a version or an error, ParseCommandLine looks through the words again,
 * because a help word further on takes precedence. The text functions depend on their parameters
 * alone.
 */
#include "cmd/murvex/cmdline.h"

#include <cstddef>

namespace murvex {
namespace {

constexpr std::string_view kDashDash = "--";

// An option begins with "-" and holds something besides dashes, so "-",
// "---" and "" are positional values while "-5" is an option.
bool IsOption(std::string_view arg) {
  // The size test comes first so that arg[0] is not read from an empty word. "--" is no option
  // either, so -c can take it as a value.
  return arg.size() > 1 && arg[0] == '-' && arg.find_first_not_of('-') != std::string_view::npos;
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// Help wins over errors and --version wherever it stands before the first "--".
bool HelpBeforeDashDash(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size() && argv[i] != kDashDash; ++i) {
    if (IsHelp(argv[i])) return true;
  }
  return false;
}

// Config is set as soon as its option is read, FilePath and Extras only after the last word, so an
// early return leaves those two as they were.
ParsedCommandLine ReadArguments(const std::vector<std::string>& argv, args& a) {
  std::vector<std::string> positional;
  bool options_over = false;
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (arg == kDashDash) {
      options_over = true;  // this one and every later "--" are dropped
      continue;
    }
    if (options_over || !IsOption(arg)) {
      positional.push_back(arg);
      continue;
    }
    if (IsHelp(arg)) return {CommandLineOutcome::Help, {}};
    if (arg == "--version") return {CommandLineOutcome::Version, {}};

    // IsOption has ensured a character other than a dash, so substr gets a valid position. The
    // number of leading dashes does not matter: "-c" and "---c" both give "c".
    std::string_view rest = std::string_view(arg).substr(arg.find_first_not_of('-'));
    std::string_view name = rest, value;
    if (size_t eq = rest.find('='); eq != std::string_view::npos) {
      name = rest.substr(0, eq);
      value = rest.substr(eq + 1);
    }
    if (name != "config" && name != "c") {
      return {CommandLineOutcome::Error, "unknown argument " + arg};
    }
    // Both "-c" and "-c=" get here without a value and take the next word, which may itself be
    // empty. The ++i keeps that word from being read again, so a "--" taken as a value does not
    // end the options.
    if (value.empty()) {
      if (i + 1 == argv.size() || IsOption(argv[i + 1])) {
        return {CommandLineOutcome::Error, "missing value for " + arg};
      }
      value = argv[++i];
    }
    a.Config = value;
  }
  if (!positional.empty()) {
    a.FilePath = std::move(positional.front());
    a.Extras.assign(std::make_move_iterator(positional.begin() + 1),
                    std::make_move_iterator(positional.end()));
  }
  return {};
}

// One help entry: two blanks and the left text, then the help text in the
// column at 25 (on a line of its own when the left text reaches too far).
void AppendEntry(std::string& out, std::string_view left, std::string_view help,
                 std::string_view default_value) {
  constexpr size_t kHelpColumn = 25;
  constexpr size_t kMaxLeftWidth = 22;
  out += "  ";
  out += left;
  if (!help.empty()) {
    // "--help, -h" has 10 characters, so 13 blanks bring it to the help column; "--config CONFIG,
    // -c CONFIG" has 26, which with the indent exceeds the limit.
    if (2 + left.size() <= kMaxLeftWidth) {
      out.append(kHelpColumn - 2 - left.size(), ' ');
    } else {
      out += '\n';
      out.append(kHelpColumn, ' ');
    }
    out += help;
  }
  if (!default_value.empty()) {
    out += " [default: ";
    out += default_value;
    out += ']';
  }
  out += '\n';
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& argv, args& a) {
  ParsedCommandLine parsed = ReadArguments(argv, a);
  // Run needs no second look: a help word before the first "--" would have ended the reading with
  // Help. For "-x -h" the reading stops at "-x" with an error, and this scan turns it into Help.
  if (parsed.outcome != CommandLineOutcome::Run && parsed.outcome != CommandLineOutcome::Help &&
      HelpBeforeDashDash(argv)) {
    return {CommandLineOutcome::Help, {}};
  }
  return parsed;
}

std::string UsageLine(std::string_view program_name) {
  std::string line = "Usage: ";
  line += program_name;
  line += " [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]";
  return line;
}

std::string HelpText(std::string_view version, std::string_view program_name,
                     std::string_view config_default) {
  std::string out;
  out.reserve(512 + config_default.size());
  out += version;
  out += '\n';
  out += UsageLine(program_name);
  out += "\n\nPositional arguments:\n";
  AppendEntry(out, "FILEPATH", {}, {});
  AppendEntry(out, "EXTRAS", "extra arguments passed to the command", {});
  out += "\nOptions:\n";
  AppendEntry(out, "--config CONFIG, -c CONFIG", "configuration file to use", config_default);
  AppendEntry(out, "--help, -h", "display this help and exit", {});
  AppendEntry(out, "--version", "display version and exit", {});
  return out;
}

std::string ErrorText(std::string_view version, std::string_view program_name,
                      std::string_view message) {
  std::string out;
  out += version;
  out += '\n';
  out += UsageLine(program_name);
  out += "\nerror: ";
  out += message;
  out += '\n';
  return out;
}

std::string ProgramName(std::string_view argv0) {
  // The last element, trailing slashes ignored: "/usr/bin/murvex" gives "murvex".
  size_t end = argv0.find_last_not_of('/');
  // The argument is empty or made of slashes alone: "///" gives "/".
  if (end == std::string_view::npos) return argv0.empty() ? "." : "/";
  std::string_view trimmed = argv0.substr(0, end + 1);
  size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

}  // namespace murvex
