// The scratch world every end-to-end case runs the built murvex in: a fresh
// directory (removed afterwards) holding the case's HOME, its working
// directory and whatever files it writes, and an environment built from
// nothing: HOME, PWD, PATH=/usr/bin:/bin, LC_ALL=C and an XDG_CONFIG_DIRS
// inside the scratch directory, so that nothing of the machine's own
// configuration can leak into a case. Cases change env_ as they need.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing/file_util.h"
#include "base/testing/scratch_dir.h"
#include "tests/run_binary.h"

namespace murvex::testing {

// The outcome a case expects: exit status, standard output, standard error.
struct Expected {
  int status;
  std::string out;
  std::string err;
};

class MurvexTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Writes content to path (relative paths are taken under work_), creating
  // parent directories; returns the absolute path.
  std::string WriteFile(std::string_view path, std::string_view content);
  // Creates a directory and its parents (relative to work_); returns its path.
  std::string MakeDir(std::string_view path);
  // Writes a configuration file at scratch_/rules.conf and returns its path.
  std::string Rules(std::string_view lines);

  // A request to run murvex with these arguments (after argv[0]) in work_.
  RunRequest Request(const std::vector<std::string>& args) const;
  RunResult Murvex(const std::vector<std::string>& args) const;

  // The default data directory (under the default XDG data home) and the
  // database file that this libmagic's murvex writes there.
  std::string DataDir() const { return home_ + "/.local/share/murvex"; }
  static std::string DbName();

  ScratchDir scratch_dir_{"murvex-e2e"};
  std::string scratch_;  // the case's own directory: scratch_dir_'s path
  std::string home_;     // scratch_/home, the value of HOME
  std::string work_;     // scratch_/work, the working directory and PWD
  std::string argv0_ = "murvex";
  std::map<std::string, std::optional<std::string>> env_;  // nullopt: unset
};

// Checks a run against an expected outcome: all three parts, each reported.
void ExpectOutcome(const RunResult& r, const Expected& want);

// Help, usage and report texts of a murvex invoked as "murvex".
std::string UsageLine();
std::string HelpText(std::string_view config_default);
std::string ErrorText(std::string_view message);
std::string Fatal(std::string_view message);

// A configuration rule for every file that prints TAG[word] on a line of its
// own for the file path and for each of the first two extras present, so
// that a preview shows which configuration won and what the words were.
std::string ShowRule(std::string_view tag);

// The entries of a directory, sorted; empty when it cannot be listed.
std::vector<std::string> ListDir(const std::string& dir);
bool Exists(const std::string& path);

// An RE2 pattern for one whole log line in the plain layout (standard error is
// no terminal here): any RFC 3339 time stamp, the level name, and the message
// value exactly as given, quotes included.
std::string PlainLogLine(std::string_view level, std::string_view quoted_msg);
// The same with an RE2 pattern in place of the message value.
std::string PlainLogPattern(std::string_view level, std::string_view msg_pattern);

}  // namespace murvex::testing
