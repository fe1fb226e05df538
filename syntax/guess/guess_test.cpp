// The guess's runtime where Python's semantics are easy to get wrong, and
// what the guess does beyond Pygments' (its bounds). That the heuristics
// and the guess equal Pygments' own is checked by guess_test.py.
#include "syntax/guess/guess.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "syntax/guess/analyse.h"
#include "syntax/lexer.h"

namespace murvex::syntax::guess {
namespace {

TEST(GuessRuntimeTest, StringHelpersFollowPython) {
  // len(re.findall(r'x*', 'axxb')) == 4: empty matches move on by a character.
  EXPECT_EQ(Pattern("x*").CountAll("axxb"), 4u);
  EXPECT_EQ(Pattern("").CountAll("\u00e9"), 2u);
  // str.splitlines: \x1c, U+2028 and \r\n end lines; no empty last line.
  EXPECT_EQ(SplitLines("a\x1c"
                       "b\u2028c\r\nd\n"),
            (std::vector<std::string_view>{"a", "b", "c", "d"}));
  // str.strip and str.split: Python's whitespace, U+3000, U+0085 and NBSP among it.
  EXPECT_EQ(Strip(" \u3000a\u0085 "), "a");
  EXPECT_EQ(SplitWords("\u00a0a b\u2003c"), (std::vector<std::string_view>{"a", "b", "c"}));
  EXPECT_EQ(Head("\u00e9t\u00e9", 2), "\u00e9t");
  // \s is Python's whitespace: \x1c-\x1f are in it, U+180E is not; in a
  // class too.
  EXPECT_TRUE(Pattern(R"(^\s*x)")
                  .Match("\x1c\x1f"
                         "x"));
  EXPECT_FALSE(Pattern(R"(^\s*x)")
                   .Match("\u180e"
                          "x"));
  EXPECT_TRUE(Pattern(R"(^[\s,]+x)")
                  .Match(",\x1e"
                         "x"));
  EXPECT_TRUE(Pattern(R"(^\S+$)")
                  .Match("\u180e"
                         "a"));
  EXPECT_FALSE(Pattern(R"(^\S+$)")
                   .Match("a\x1d"
                          "b"));
  EXPECT_EQ(CharCount("\u00e9t\u00e9\xff"), 4u);
}

TEST(GuessRuntimeTest, ShebangMatchesAsPygmentsDocumentsIt) {
  const struct {
    std::string_view text;
    bool matches;
  } cases[] = {
      {"#!/usr/bin/env python", true},
      {"#!/usr/bin/python2.4", true},
      {"#!/usr/bin/python-ruby", false},
      {"#!/usr/bin/python/ruby", false},
      {"#!/usr/bin/startsomethingwith python", true},
      {"#!C:\\Python2.4\\Python.exe", true},
      {"#!/usr/bin/python -O\nprint(1)", true},
      {"# !/usr/bin/python", false},
      {"#!", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShebangMatches(c.text, R"(python(2\.\d)?)"), c.matches) << c.text;
  }
}

TEST(GuessRuntimeTest, APatternThatBacktracksWithoutEndMatchesNothing) {
  // Python would try every way of splitting the a's before giving up.
  const std::string text = std::string(64, 'a') + "bc";
  EXPECT_FALSE(Pattern("(a|aa)+c").Search(text));
  EXPECT_TRUE(Pattern("(a|aa)+b").Search(text));
}

TEST(GuessTest, AModelineNamesTheLexer) {
  const LexerDef* ruby = GuessLexer("x = 1\n# vim: set ft=ruby:\n");
  ASSERT_NE(ruby, nullptr);
  EXPECT_STREQ(ruby->name, "Ruby");
  // An unknown file type leaves the choice to the heuristics.
  const LexerDef* diff = GuessLexer("diff a b\n--- a\n+++ b\n# vim: ft=nosuchlanguage\n");
  ASSERT_NE(diff, nullptr);
  EXPECT_STREQ(diff->name, "Diff");
}

TEST(GuessTest, TheHeuristicsReadABoundedHead) {
  // Coq's heuristic is sure once both words are in the text: beyond the
  // head it does not see the second.
  std::string text = "Proof.\n";
  text += std::string(kGuessBytes, ' ') + "Qed.\n";
  const LexerDef* head = GuessLexer(text.substr(0, 7) + "Qed.\n");
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->name, "Coq");
  const LexerDef* long_text = GuessLexer(text);
  EXPECT_TRUE(long_text == nullptr || std::string_view(long_text->name) != "Coq");
}

}  // namespace
}  // namespace murvex::syntax::guess
