// MURVEX_DEBUG: with it set to anything non-empty, murvex tells on standard
// error (plain layout, since that is no terminal here) what it detected and
// decided; without it, or empty, a run that succeeds is silent there.

#include <re2/re2.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e_env.h"

namespace murvex::testing {
namespace {

// Runs murvex on an empty file with MURVEX_DEBUG unset, empty or set, and checks standard error
// line by line. Lines splits the captured text and ExpectLogLines matches each line against the
// pattern at the same index, so the tests fix the order of the messages as well as their wording.
// Standard output is checked too, to show that logging leaves the preview unchanged.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\nb" gives "a" and "b (no line feed)", while "a\n" gives just "a" and empty text gives no
  // lines.
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  // The suffix makes an unterminated last line fail its pattern instead of passing unnoticed.
  if (start < text.size()) lines.push_back(text.substr(start) + " (no line feed)");
  return lines;
}

// Every line of stderr matches its pattern, and there are no others.
void ExpectLogLines(const std::string& err, const std::vector<std::string>& patterns) {
  std::vector<std::string> lines = Lines(err);
  EXPECT_EQ(lines.size(), patterns.size()) << err;
  // Stops at the shorter list, so a wrong count is reported above and the lines that do pair up
  // are still compared.
  for (size_t i = 0; i < lines.size() && i < patterns.size(); ++i) {
    EXPECT_TRUE(RE2::FullMatch(lines[i], patterns[i]))
        << "line " << i << ": " << lines[i] << "\npattern: " << patterns[i];
  }
}

class DebugLogTest : public MurvexTest {
 protected:
  void SetUp() override {
    MurvexTest::SetUp();
    WriteFile("f", "");
  }
};

TEST_F(DebugLogTest, SilentUnlessSetNonEmpty) {
  const std::string rules = Rules(". printf [%s]\\n %murvex-filename%\n");
  const std::string no_match =
      WriteFile(scratch_ + "/no-match.conf", "x/y printf %murvex-filename%\n");
  // The empty optional removes the variable from the environment; the empty string leaves it set
  // without a value.
  for (std::optional<std::string> value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(value ? "empty" : "unset");
    env_["MURVEX_DEBUG"] = value;
    ExpectOutcome(Murvex({"-c", rules, "f"}), {0, "[f]\n", ""});
    ExpectOutcome(Murvex({"-c", "", "f"}), {0, "empty\n", ""});
    // The rule is for x/y and the file is inode/x-empty, so the built-in description is printed,
    // here without the notice that NoConfigurationAndNoMatch expects.
    ExpectOutcome(Murvex({"-c", no_match, "f"}), {0, "empty\n", ""});
  }
}

TEST_F(DebugLogTest, PathRulesAndDirectCommand) {
  // The first rule has two words where three are needed, so it is skipped with a warning and the
  // next one is tried. "/f$" then matches the absolute path, though the argument was just "f".
  const std::string conf = Rules(
      "fpath only-two\n"
      "fpath /f$ printf [%s]\\n %murvex-filename%\n");
  // Expected twice below, once per fpath line, because it is logged before the words are counted.
  const std::string found = PlainLogLine("info",
                                         "\"found 'fpath' at the beginning, testing match against "
                                         "file path\"");
  // "0" and a single space also turn logging on: the value is not interpreted, it only has to be
  // non-empty.
  for (const char* value : {"1", "0", " "}) {
    SCOPED_TRACE(std::string("MURVEX_DEBUG=") + value);
    env_["MURVEX_DEBUG"] = value;
    RunResult r = Murvex({"-c", conf, "f"});
    EXPECT_EQ(r.Describe(), "exit 0");
    EXPECT_EQ(r.out, "[f]\n");
    ExpectLogLines(
        r.err,
        {
            PlainLogLine("info", "\"detected mimetype is inode/x-empty\""),
            PlainLogLine("info", "\"reading configuration from " + conf + "\""),
            found,
            PlainLogLine("warning",
                         "\"found 'fpath' keyword but it's line contains less then 3 "
                         "words:\\n[fpath only-two]\""),
            PlainLogLine("warning", "skipping"),
            found,
            PlainLogLine("info", "\"matched file path against absFpath: " + work_ + "/f\""),
            PlainLogPattern(
                "info",
                R"re("previewer's command is \(no shell\) \\"printf\\" with args: .*\\"f\\".*\\n")re"),
        });
  }
}

TEST_F(DebugLogTest, ShellCommand) {
  env_["MURVEX_DEBUG"] = "1";
  // The "sh:" after the type makes the log say "shell interpreted" where the direct command above
  // says "no shell".
  RunResult r = Murvex({"-c", Rules("inode/x-empty sh: echo %murvex-filename%\n"), "f"});
  EXPECT_EQ(r.Describe(), "exit 0");
  EXPECT_EQ(r.out, "f\n");
  ExpectLogLines(
      r.err,
      {
          PlainLogLine("info", "\"detected mimetype is inode/x-empty\""),
          PlainLogPattern("info", "\"reading configuration from .*\""),
          PlainLogPattern(
              "info",
              R"re("previewer's command is \(shell interpreted\): .*\\"echo\\".*\\"f\\".*\\n")re"),
      });
}

TEST_F(DebugLogTest, NoConfigurationAndNoMatch) {
  env_["MURVEX_DEBUG"] = "1";
  RunResult r = Murvex({"-c", "", "f"});
  EXPECT_EQ(r.out, "empty\n");
  // The type is detected before the configuration is looked at, so its line comes first even with
  // none supplied.
  ExpectLogLines(r.err, {
                            PlainLogLine("info", "\"detected mimetype is inode/x-empty\""),
                            PlainLogLine("warning", "\"configuration file was not supplied\""),
                        });
  // The comment line leaves no trace in the log; just the failed search for a matching type is
  // reported.
  const std::string conf = Rules("# nothing\nx/y printf %murvex-filename%\n");
  r = Murvex({"-c", conf, "f"});
  EXPECT_EQ(r.out, "empty\n");
  ExpectLogLines(r.err, {
                            PlainLogLine("info", "\"detected mimetype is inode/x-empty\""),
                            PlainLogLine("info", "\"reading configuration from " + conf + "\""),
                            PlainLogLine("info",
                                         "\"didn't find a match in configuration for detected "
                                         "mimetype: inode/x-empty\\n\""),
                        });
}

}  // namespace
}  // namespace murvex::testing
