#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/scoped_env.h"
#include "base/testing/scratch_dir.h"
#include "diaglog/diaglog.h"
#include "previewer/args.h"

namespace murvex {
namespace {

using murvex::testing::ScopedEnv;
using murvex::testing::ScratchFile;
using Words = std::vector<std::string>;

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

// Each inserted text is quoted for the place where its placeholder stands
// in the joined command line; outside quotes exactly as ShellQuote does.
TEST(SubstituteShellArgsTest, QuotingFollowsThePlaceholdersContext) {
  const std::string path = "a'b \"$x`\\";
  const Words extras = {"80", "it's", ""};
  struct Case {
    Words args, want;
  } cases[] = {
      {{"cat", "%murvex-filename%"}, {"cat", "'a'\"'\"'b \"$x`\\'"}},
      {{"cat", "\"%murvex-filename%\""}, {"cat", "\"a'b \\\"\\$x\\`\\\\\""}},
      {{"cat", "'%murvex-filename%'"}, {"cat", "'a'\\''b \"$x`\\'"}},
      {{"cat", "\"<%murvex-filename%>\""}, {"cat", "\"<a'b \\\"\\$x\\`\\\\>\""}},
      // The quote opened in one word is still open in the next.
      {{"echo", "\"x", "%murvex-filename%\""}, {"echo", "\"x", "a'b \\\"\\$x\\`\\\\\""}},
      // A backslash takes the next quote out of play.
      {{"echo", "\\'", "%murvex-filename%"}, {"echo", "\\'", "'a'\"'\"'b \"$x`\\'"}},
      {{"echo", "\"\\\"\"", "'%murvex-filename%'"}, {"echo", "\"\\\"\"", "'a'\\''b \"$x`\\'"}},
      // Quotes after a "#" that starts a word are a comment's.
      {{"cat", "\"%murvex-filename%\"", "#", "it's"},
       {"cat", "\"a'b \\\"\\$x\\`\\\\\"", "#", "it's"}},
      // Inside a word "#" is plain: the quote after it opens, the next closes.
      {{"echo", "x#'", "'%murvex-filename%'"}, {"echo", "x#'", "''a'\"'\"'b \"$x`\\''"}},
      // A command substitution is unquoted inside, also within double quotes.
      {{"echo", "\"$(cat", "%murvex-filename%)\""}, {"echo", "\"$(cat", "'a'\"'\"'b \"$x`\\')\""}},
      // Inside backquotes a bare backquote would end the body: escaped.
      {{"echo", "\"`cat", "%murvex-filename%`\""},
       {"echo", "\"`cat", "'a'\"'\"'b \"\\$x\\`\\\\'`\""}},
      {{"echo", "`cat", "%murvex-filename%`"}, {"echo", "`cat", "'a'\"'\"'b \"\\$x\\`\\\\'`"}},
      {{"echo", "$(echo", "\"(\")", "\"%murvex-filename%\""},
       {"echo", "$(echo", "\"(\")", "\"a'b \\\"\\$x\\`\\\\\""}},
      // Extras in every context; an empty one stays empty outside quotes.
      {{"-w", "%murvex-extra0%", "%murvex-extra1%", "\"%murvex-extra1%\"", "'%murvex-extra1%'",
        "%murvex-extra2%", "\"%murvex-extra2%\"", "%murvex-filename%"},
       {"-w", "80", "'it'\"'\"'s'", "\"it's\"", "'it'\\''s'", "\"\"", "'a'\"'\"'b \"$x`\\'"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstituteShellArgs(c.args, extras, path), c.want)
        << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace murvex
