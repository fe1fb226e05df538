/*
 * Checks how a rule's words become a command, from quoting and placeholder substitution as table
 * tests up to whole previews that start real programs. The fixture tests share one path: Rule
 * builds a Previewer, Write runs it into a scratch file's descriptor, Text turns the returned
 * status into a comparable string, and Output reads back what landed in the file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/scoped_env.h"
#include "base/testing/scratch_dir.h"
#include "diaglog/diaglog.h"
#include "previewer.h"

namespace murvex {
namespace {

using murvex::testing::ScopedEnv;
using murvex::testing::ScratchFile;
using Words = std::vector<std::string>;

// A single quote cannot stand inside single quotes, so each one closes the string, comes in double
// quotes and opens it again: it's becomes 'it', "'" and 's' in a row. Empty text gives a pair of
// quotes, since nothing at all would vanish as an argument.
TEST(ShellQuoteTest, Forms) {
  struct Case {
    std::string_view text, want;
  } cases[] = {
      {"", "''"},
      {"Az09_@%+=:,./-", "Az09_@%+=:,./-"},
      {"my file.txt", "'my file.txt'"},
      {"it's", "'it'\"'\"'s'"},
      {"''", "''\"'\"''\"'\"''"},
      {"$HOME;rm", "'$HOME;rm'"},
      {"a\nb", "'a\nb'"},
      {"caf\u00e9", "'caf\u00e9'"},  // non-ASCII letters are outside the safe set
      {"~x", "'~x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellQuote(c.text), c.want) << c.text;
}

// Extras count from 0, so with 80 and 24 index 2 is already out of range. A word emptied that way
// is dropped, which can make the result shorter than args. In %murvex-extra%murvex-extra1% the
// first part has no digits and stays, while its second percent sign opens a real placeholder,
// giving %murvex-extra24.
TEST(SubstituteArgsTest, Placeholders) {
  const Words two = {"80", "24"};
  struct Case {
    Words args, extras, want;
  } cases[] = {
      {{"-n", "%murvex-filename%"}, two, {"-n", "P"}},
      {{"--in=%murvex-filename%:%murvex-filename%"}, two, {"--in=P:P"}},
      {{"--width=%murvex-extra0%"}, two, {"--width=80"}},
      {{"--width=%murvex-extra0%"}, {}, {"--width="}},
      {{"%murvex-extra0%", "next"}, {}, {"next"}},  // an emptied word goes
      {{"%murvex-extra01%"}, two, {"24"}},          // leading zeros as written
      {{"%murvex-extra1%x%murvex-extra1%"}, two, {"24x24"}},
      {{"%murvex-extra0%x%murvex-extra1%"}, two, {"80x24"}},
      {{"%murvex-extra2%", "%murvex-extra9223372036854775807%"}, two, {}},
      // Overflowing numbers select nothing, also those that wrap to 0 or 1.
      {{"a%murvex-extra18446744073709551616%", "b%murvex-extra18446744073709551617%"},
       two,
       {"a", "b"}},
      {{"%murvex-extra9223372036854775808%"}, two, {}},
      // In a word with an extra, the file name stays literal.
      {{"%murvex-extra0%=%murvex-filename%"}, two, {"80=%murvex-filename%"}},
      // Not extra placeholders: no digits, no closing "%".
      {{"%murvex-extra%%murvex-filename%", "%murvex-extra1"},
       two,
       {"%murvex-extra%P", "%murvex-extra1"}},
      {{"%murvex-extra%murvex-extra1%"}, two, {"%murvex-extra24"}},
      // What an extra puts in is never scanned for placeholders again.
      {{"%murvex-extra0%%murvex-extra1%"}, {"%murvex-extra1%", "B"}, {"%murvex-extra1%B"}},
      {{"%murvex-extra1%%murvex-extra0%"}, {"%murvex-extra1%", "B"}, {"B%murvex-extra1%"}},
      {{"%MURVEX-FILENAME%"}, two, {"%MURVEX-FILENAME%"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstituteArgs(c.args, c.extras, "P"), c.want) << ::testing::PrintToString(c.args);
  }
}

// A scratch file that receives the preview.
class WriteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(fd_, 0); }
  std::string Output() const { return out_.Contents(); }
  static std::string Text(const Status& s) { return s.ok() ? "<ok>" : s.message(); }
  static Previewer Rule(std::string command, Words args, std::string file = "f",
                        Words extras = {}) {
    Previewer p;
    p.FilePath = std::move(file);
    p.Extras = std::move(extras);
    p.MimeType = "text/plain";
    p.Command = std::move(command);
    p.Args = std::move(args);
    return p;
  }

  // Must stay above fd_: members are initialised in declaration order, and fd_ is read from out_.
  ScratchFile out_{"murvex-write"};
  const int fd_ = out_.fd();
};

TEST_F(WriteTest, NeedsTheFileNamePlaceholderInAnArgument) {
  for (const Previewer& p : {Rule("cat", {"-n"}), Rule("%murvex-filename%", {}),
                             Rule("sh:", {"echo", "%murvex-filename"})}) {
    EXPECT_EQ(Text(p.Write(fd_)), "no %murvex-filename% found in definition command");
  }
  EXPECT_EQ(Output(), "");
}

TEST_F(WriteTest, DirectModePassesWordsUnquoted) {
  // printf reuses its format for each further argument, so the brackets count the words: extra5 is
  // out of range and its word is gone, leaving three.
  const Previewer p =
      Rule("printf",
           {"[%s]", "%murvex-filename%", "%murvex-extra0%", "%murvex-extra5%", "<%murvex-extra1%>"},
           "my file's.txt", {"$(x)", "a b"});
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "[my file's.txt][$(x)][<a b>]");
}

TEST_F(WriteTest, DirectModeArgumentZeroIsTheCommandWord) {
  EXPECT_EQ(Text(Rule("cat", {"/proc/self/cmdline", "%murvex-filename%"}, "/dev/null").Write(fd_)),
            "<ok>");
  // The explicit length keeps the embedded NULs, where a plain literal would stop at the first: 4
  // + 19 + 10 = 33 bytes.
  EXPECT_EQ(Output(), std::string_view("cat\0/proc/self/cmdline\0/dev/null\0", 33));
}

TEST_F(WriteTest, ShellModeQuotesThePathAndTheExtras) {
  // The quotes around the format are the rule's own shell syntax and sh consumes them. The empty
  // extra2 and the missing extra4 leave the rest of their words, --w= and x.
  const Previewer p =
      Rule("sh:",
           {"printf", "'[%s]\\t'", "%murvex-filename%", "%murvex-extra0%", "%murvex-extra1%",
            "--w=%murvex-extra2%", "%murvex-extra3%", "x%murvex-extra4%"},
           "it's a $file;", {"$(echo pwned)", "80", "", "a'b"});
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "[it's a $file;]\t[$(echo pwned)]\t[80]\t[--w=]\t[a'b]\t[x]\t");
}

TEST_F(WriteTest, ShellModeExtraHoldingAPlaceholderStaysOneWord) {
  // Were the text that the first extra puts in scanned again, the second
  // extra's quoted form would land inside the first one's quotes and undo them.
  const Previewer p =
      Rule("sh:", {"printf", "'[%s]'", "%murvex-extra0%%murvex-extra1%", "#", "%murvex-filename%"},
           "f", {"a%murvex-extra1%", "x;echo pwned"});
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  // One pair of brackets shows that the two adjacent extras arrived as a single argument and that
  // the semicolon did not end the command.
  EXPECT_EQ(Output(), "[a%murvex-extra1%x;echo pwned]");
}

TEST_F(WriteTest, ReturnsTheOutcome) {
  // To sh everything after # is a comment; the placeholder stands there because Write refuses a
  // rule without one.
  EXPECT_EQ(Text(Rule("sh:", {"exit", "2", "#", "%murvex-filename%"}).Write(fd_)), "exit status 2");
  // $$ is the pid of sh itself, so the signal ends the very process whose outcome Write reports.
  EXPECT_EQ(Text(Rule("sh:", {"kill", "-PIPE", "$$", "#", "%murvex-filename%"}).Write(fd_)),
            "signal: broken pipe");
  EXPECT_EQ(Text(Rule("cat", {"%murvex-filename%"}, "/dev/null").Write(fd_)), "<ok>");
}

TEST_F(WriteTest, LogsTheCommandInDebugNotation) {
  diaglog::SetThreshold(diaglog::Level::Info);
  ::testing::internal::CaptureStderr();
  // Direct mode logs the words as passed, shell mode the quoted ones: x y shows as 'x y', while
  // /tmp/a-b.txt needs no quotes.
  Status direct = Rule("true", {"%murvex-filename%", "a\"b"}, "x y").Write(fd_);
  Status shell = Rule("sh:", {"true", "%murvex-filename%"}, "x y").Write(fd_);
  Status safe = Rule("sh:", {"true", "%murvex-filename%"}, "/tmp/a-b.txt").Write(fd_);
  const std::string log = ::testing::internal::GetCapturedStderr();
  diaglog::SetThreshold(diaglog::Level::Error);
  EXPECT_TRUE(direct.ok() && shell.ok() && safe.ok());
  // The plain layout quotes the message once more.
  const char* const wanted[] = {
      R"x(msg="previewer's command is (no shell) \"true\" with args: []string{\"x y\", \"a\\\"b\"}\n")x",
      R"x(msg="previewer's command is (shell interpreted): []string{\"true\", \"'x y'\"}\n")x",
      R"x(msg="previewer's command is (shell interpreted): []string{\"true\", \"/tmp/a-b.txt\"}\n")x",
  };
  for (const char* want : wanted) {
    EXPECT_NE(log.find(want), std::string::npos) << want << "\nin:\n" << log;
  }
}

TEST_F(WriteTest, CommandThatCannotStartIsFatal) {
  const Previewer p =
      Rule("no-such-command-murvex", {"-x", "%murvex-filename%", "%murvex-extra0%"});
  // Write ends the process here instead of returning, so EXPECT_EXIT runs it in a child. The last
  // argument is a regular expression matched against standard error, hence the escaped brackets.
  EXPECT_EXIT((void)p.Write(fd_), ::testing::ExitedWithCode(1),
              "We've had issues running your command: no-such-command-murvex, "
              "\\[-x %murvex-filename% %murvex-extra0%\\]");
  // In shell mode sh itself is looked up in PATH.
  ScopedEnv path("PATH", "/nonexistent");
  EXPECT_EXIT((void)Rule("sh:", {"true", "%murvex-filename%"}).Write(fd_),
              ::testing::ExitedWithCode(1),
              "We've had issues running your command: sh:, \\[true %murvex-filename%\\]");
}

TEST_F(WriteTest, WithoutARuleTheBuiltInWriterRuns) {
  Previewer p;
  p.MagicDb = "/usr/lib/file/magic.mgc";
  p.FilePath = "/dev/null";
  // Command is still empty, which is what selects the built-in writer.
  p.MimeType = "inode/chardevice";  // matched by no table pattern: the description writer
  EXPECT_EQ(Text(p.Write(fd_)), "<ok>");
  EXPECT_EQ(Output(), "character special (1/3)\n");

  p.MagicDb = "/nonexistent/magic.mgc";
  EXPECT_FALSE(p.Write(fd_).ok());
  // Still the text of the first call: the failed one added nothing.
  EXPECT_EQ(Output(), "character special (1/3)\n");
}

}  // namespace
}  // namespace murvex
