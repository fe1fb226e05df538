/*
 * Checks the parsing of command lines and the exact text of the usage, help and error output. Each
 * parsing test is a table whose rows go through Check, which puts a program name in front, presets
 * Config as a configuration search would, and compares the outcome with the row. The text tests
 * compare whole strings, so a changed blank or line feed fails them.
 */
#include "cmd/murvex/cmdline.h"

#include <gtest/gtest.h>

namespace murvex {
namespace {

using Outcome = CommandLineOutcome;
using Words = std::vector<std::string>;

// Gives outcomes a readable form, so that a failed expectation prints words instead of raw enum
// values.
const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Run:
      return "Run";
    case Outcome::Help:
      return "Help";
    case Outcome::Version:
      return "Version";
    case Outcome::Error:
      return "Error";
  }
  return "?";
}

constexpr const char* kFound = "/home/user/.config/murvex/murvex.conf";

// Rows are initialised by position, so one that sets file_path must also spell out error and
// config. The default config is the preset value: a row that leaves it out expects Config to be
// untouched.
struct Case {
  Words argv;  // after the program name
  Outcome outcome;
  std::string error = {};
  std::string config = kFound;
  std::string file_path = {};
  Words extras = {};
};

void Check(const Case& c) {
  std::string shown;
  // The brackets keep empty words visible: "-c" followed by "" is shown as "[-c] [] ".
  for (const std::string& w : c.argv) shown += "[" + w + "] ";
  Words argv = {"murvex"};
  argv.insert(argv.end(), c.argv.begin(), c.argv.end());
  args a;
  a.Config = kFound;
  ParsedCommandLine parsed = ParseCommandLine(argv, a);
  // One side is a std::string so that the characters are compared, not two pointers.
  EXPECT_EQ(OutcomeName(parsed.outcome), std::string(OutcomeName(c.outcome))) << shown;
  EXPECT_EQ(parsed.error, c.error) << shown;
  // After any other outcome args may be partly filled, so its fields are not compared and a row's
  // values for them would go unnoticed.
  if (c.outcome == Outcome::Run) {
    EXPECT_EQ(a.Config, c.config) << shown;
    EXPECT_EQ(a.FilePath, c.file_path) << shown;
    EXPECT_EQ(a.Extras, c.extras) << shown;
  }
}

// The first "--" ends the options and later ones vanish: "-- file -- x" leaves "file" and "x". An
// empty word still counts as a value, so in the row with "" and "x" the empty one becomes FilePath
// and "x" an extra.
TEST(ParseCommandLineTest, PositionalsAndDashDash) {
  const Case cases[] = {
      {{}, Outcome::Run},
      {{""}, Outcome::Run},
      {{"file"}, Outcome::Run, "", kFound, "file"},
      {{"file", "80", "40"}, Outcome::Run, "", kFound, "file", {"80", "40"}},
      {{"", "x"}, Outcome::Run, "", kFound, "", {"x"}},
      {{"-", "---"}, Outcome::Run, "", kFound, "-", {"---"}},
      {{"--", "-h"}, Outcome::Run, "", kFound, "-h"},
      {{"file", "--", "-5"}, Outcome::Run, "", kFound, "file", {"-5"}},
      {{"--", "file", "--", "x"}, Outcome::Run, "", kFound, "file", {"x"}},
      {{"--", "--", "--"}, Outcome::Run},
      {{"--", "-c", "x"}, Outcome::Run, "", kFound, "-c", {"x"}},
      // Options and positionals mix in any order.
      {{"a", "-c", "/x.conf", "b", "--config", "/y.conf", "c"},
       Outcome::Run,
       "",
       "/y.conf",
       "a",
       {"b", "c"}},
  };
  for (const Case& c : cases) Check(c);
}

// In "-c -- -h" the "--" is consumed as the value, so options are not over and "-h" still gives
// Help. In "-c -c=x f" the next word is an option, so the first "-c" has no value and reading
// stops there.
TEST(ParseCommandLineTest, ConfigOption) {
  const Case cases[] = {
      {{"--config=/a.conf"}, Outcome::Run, "", "/a.conf"},
      {{"-c=/a.conf"}, Outcome::Run, "", "/a.conf"},
      {{"-config", "/a.conf"}, Outcome::Run, "", "/a.conf"},
      {{"---c", "/a.conf"}, Outcome::Run, "", "/a.conf"},
      {{"--c", "/a.conf", "f"}, Outcome::Run, "", "/a.conf", "f"},
      {{"-c=a=b"}, Outcome::Run, "", "a=b"},
      {{"-c=", "x"}, Outcome::Run, "", "x"},
      {{"-c", "--"}, Outcome::Run, "", "--"},
      {{"-c", "--", "-h"}, Outcome::Help},
      {{"-c", "-", "f"}, Outcome::Run, "", "-", "f"},
      {{"-c", "a", "-c", "b"}, Outcome::Run, "", "b"},
      {{"-c", ""}, Outcome::Run, "", ""},
      {{"-c", "", "f"}, Outcome::Run, "", "", "f"},
      {{"-c", "-c=x", "f"}, Outcome::Error, "missing value for -c"},
      {{"-c"}, Outcome::Error, "missing value for -c"},
      {{"f", "--config="}, Outcome::Error, "missing value for --config="},
      {{"-c", "-x"}, Outcome::Error, "missing value for -c"},
      {{"-c", "-5"}, Outcome::Error, "missing value for -c"},
  };
  for (const Case& c : cases) Check(c);
}

// Names must match in full, with no abbreviation ("--conf") and no attached value ("-cx"). Extra
// dashes are tolerated for the config option but not for help, which is compared as a whole word,
// so "---help" is unknown. The message repeats the word as typed, including what follows "=".
TEST(ParseCommandLineTest, UnknownOptions) {
  const Case cases[] = {
      {{"-x"}, Outcome::Error, "unknown argument -x"},
      {{"file", "-5"}, Outcome::Error, "unknown argument -5"},
      {{"--help=1"}, Outcome::Error, "unknown argument --help=1"},
      {{"--version=1"}, Outcome::Error, "unknown argument --version=1"},
      {{"-cx"}, Outcome::Error, "unknown argument -cx"},
      {{"--conf=/a"}, Outcome::Error, "unknown argument --conf=/a"},
      {{"-=x"}, Outcome::Error, "unknown argument -=x"},
      {{"---help"}, Outcome::Error, "unknown argument ---help"},
      {{"-V"}, Outcome::Error, "unknown argument -V"},
      // The first problem is the one reported.
      {{"-y", "-c"}, Outcome::Error, "unknown argument -y"},
  };
  for (const Case& c : cases) Check(c);
}

// "--version -h" is Help although reading stops at the first word, because the words are scanned
// again. That scan ends at "--", so "--version -- -h" stays Version.
TEST(ParseCommandLineTest, HelpAndVersion) {
  const Case cases[] = {
      {{"-h"}, Outcome::Help},
      {{"--help"}, Outcome::Help},
      {{"file", "-h"}, Outcome::Help},
      {{"-h", "file"}, Outcome::Help},
      {{"-x", "-h"}, Outcome::Help},
      {{"-c", "-h"}, Outcome::Help},
      {{"-c"}, Outcome::Error, "missing value for -c"},
      {{"--version"}, Outcome::Version},
      {{"--version", "file"}, Outcome::Version},
      {{"file", "--version"}, Outcome::Version},
      {{"--version", "-h"}, Outcome::Help},
      {{"--version", "--help"}, Outcome::Help},
      {{"--version", "--", "-h"}, Outcome::Version},
      {{"-x", "--", "-h"}, Outcome::Error, "unknown argument -x"},
      {{"-x", "--help=1", "-h"}, Outcome::Help},
      // Only the exact words count.
      {{"-x", "-hh"}, Outcome::Error, "unknown argument -x"},
  };
  for (const Case& c : cases) Check(c);
}

// The config entry is too wide for the left column, so its help text starts on a line of its own,
// after 25 blanks.
constexpr const char* kHelpWithDefault =
    "1.2.3\n"
    "Usage: murvex [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]\n"
    "\n"
    "Positional arguments:\n"
    "  FILEPATH\n"
    "  EXTRAS                 extra arguments passed to the command\n"
    "\n"
    "Options:\n"
    "  --config CONFIG, -c CONFIG\n"
    "                         configuration file to use "
    "[default: /home/user/.config/murvex/murvex.conf]\n"
    "  --help, -h             display this help and exit\n"
    "  --version              display version and exit\n";

// An empty default leaves out the whole bracket, including the blank before it.
constexpr const char* kHelpWithoutDefault =
    "0.1.0\n"
    "Usage: mv2 [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]\n"
    "\n"
    "Positional arguments:\n"
    "  FILEPATH\n"
    "  EXTRAS                 extra arguments passed to the command\n"
    "\n"
    "Options:\n"
    "  --config CONFIG, -c CONFIG\n"
    "                         configuration file to use\n"
    "  --help, -h             display this help and exit\n"
    "  --version              display version and exit\n";

TEST(HelpTextTest, ByteForByte) {
  EXPECT_EQ(HelpText("1.2.3", "murvex", kFound), kHelpWithDefault);
  EXPECT_EQ(HelpText("0.1.0", "mv2", ""), kHelpWithoutDefault);
}

TEST(ErrorTextTest, ByteForByte) {
  EXPECT_EQ(ErrorText("1.2.3", "murvex", "unknown argument -x"),
            "1.2.3\n"
            "Usage: murvex [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]\n"
            "error: unknown argument -x\n");
}

TEST(ProgramNameTest, LastPathElement) {
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/murvex", "murvex"},
      {"murvex", "murvex"},
      {"./bin/murvex/", "murvex"},
      {"a//b", "b"},
      {"/", "/"},
      {"", "."},
  };
  // "./bin/murvex/" loses its trailing slash before the last element is taken, which is why it
  // gives "murvex" and not an empty name.
  for (const auto& [argv0, want] : cases) EXPECT_EQ(ProgramName(argv0), want) << argv0;
  EXPECT_EQ(UsageLine(ProgramName("/usr/bin/murvex")),
            "Usage: murvex [--config CONFIG] FILEPATH [EXTRAS [EXTRAS ...]]");
}

}  // namespace
}  // namespace murvex
