// The tokeniser on texts built to make it slow: long tokens, rules that scan
// far ahead at every position, and long lines. The work is counted, never
// timed: Work() is what the matching charged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/named_lexer.h"
#include "syntax/tokenise.h"

namespace murvex::syntax {
namespace {

struct Lexed {
  std::vector<Token> tokens;  // texts point into the stream's buffer: only their types and sizes
  std::vector<std::string> texts;
  uint64_t work = 0;
};

Lexed LexCounting(const Lexer& lexer, const std::string& text, size_t block) {
  Lexed out;
  const uint64_t before = Work().spent;
  auto stream = Tokenise(lexer, TextSource::FromString(text, block));
  EXPECT_TRUE(stream.ok()) << stream.message();
  if (!stream.ok()) return out;
  Token t;
  while (stream.value()->Next(t)) {
    out.tokens.push_back(t);
    out.texts.emplace_back(t.text);
  }
  EXPECT_TRUE(stream.value()->status().ok());
  out.work = Work().spent - before;
  return out;
}

std::string Joined(const Lexed& l) {
  std::string s;
  for (const std::string& t : l.texts) s += t;
  return s;
}

uint64_t Budget(size_t bytes) { return kWorkBase + kWorkPerByte * bytes; }

TEST(LongTextTest, ALongTokenKeepsItsTypeAndCostsAFewBytesOfWorkEach) {
  // Each long token is one match of a repeated group or of a long run;
  // matched by compiled code, it needs stack in proportion to its length.
  const std::string base64(300000, 'Q');
  struct Case {
    std::string_view lexer;
    std::string text;
    size_t token;  // the index of the long token
    TokenType type;
    size_t length;
  } cases[] = {
      {"Bash", "P=\"" + std::string(150000, 'A') + "\"\n", 2, TokenType::LiteralStringDouble,
       150002},
      {"Python", "x = " + std::string(530000, '1') + "e\n", 4, TokenType::LiteralNumberInteger,
       530000},
      {"YAML", "data:\n  key: " + base64 + "\n", 7, TokenType::Literal, base64.size()},
  };
  for (const Case& c : cases) {
    for (size_t block : {size_t{4096}, TextSource::kBlockSize}) {
      const Lexed got = LexCounting(Named(c.lexer), c.text, block);
      ASSERT_GT(got.tokens.size(), c.token) << c.lexer;
      EXPECT_EQ(TokenTypeName(got.tokens[c.token].type), TokenTypeName(c.type))
          << c.lexer << " block " << block;
      EXPECT_EQ(got.texts[c.token].size(), c.length) << c.lexer << " block " << block;
      for (const Token& t : got.tokens) EXPECT_NE(t.type, TokenType::Error) << c.lexer;
      EXPECT_EQ(Joined(got), c.text);
      EXPECT_LE(got.work, kWorkPerByte * c.text.size()) << c.lexer << " block " << block;
    }
  }
}

TEST(LongTextTest, RulesThatScanAheadAtEveryPositionStopAtTheBudgetAndTheRestIsPlainText) {
  std::string escapes;
  for (int i = 0; i < 200000; ++i) escapes += "\\/";
  std::string interpolations;
  for (int i = 0; i < 200000; ++i) interpolations += "${";
  std::string substitutions;
  for (int i = 0; i < 50000; ++i) substitutions += "s{";
  struct Case {
    std::string_view lexer;
    std::string text;
  } cases[] = {
      {"Perl", substitutions + "\n"},
      {"S", "x <- \"" + std::string(100000, '\\') + "\n"},
      {"Perl", "$x =~ /" + escapes + "\n"},
      {"Dart", "var x = '''" + interpolations + "\n"},
  };
  for (const Case& c : cases) {
    const Lexed got = LexCounting(Named(c.lexer), c.text, TextSource::kBlockSize);
    EXPECT_EQ(Joined(got), c.text) << c.lexer;
    // One step may overshoot the budget by what it scanned: the rest of
    // the text twice over.
    EXPECT_LE(got.work, Budget(c.text.size()) + 2 * c.text.size() + kLimitWork) << c.lexer;
    // The rest is plain text: a few runs of Text, not a token or two for
    // each position.
    ASSERT_FALSE(got.tokens.empty());
    EXPECT_EQ(got.tokens.back().type, TokenType::Text) << c.lexer;
    EXPECT_LT(got.tokens.size(), 2000u) << c.lexer;
  }
}

TEST(LongTextTest, ALastLineWithoutLineFeedIsLexedAsIfItHadOne) {
  // As Pygments adds the line feed: a rule that needs it matches the last
  // line too (a diff's line of 100,000 characters would otherwise be an
  // Error token for each, after a scan to the end), and only the text's own
  // bytes are given out.
  struct Case {
    std::string_view lexer;
    std::string text;
  } cases[] = {
      {"Diff", "--- a\n+++ b\n@@ -1 +1 @@\n-" + std::string(100000, 'x')},
      {"Python", "x = 1  # no line feed"},
      {"Bash", "echo \"$x\" \\"},
      {"YAML", "a:\n  - b"},
      {"Makefile", "all:\n\techo"},
      {"C", "#define X 1"},
      {"Python", ""},
  };
  for (const Case& c : cases) {
    const Lexed got = LexCounting(Named(c.lexer), c.text, 4096);
    EXPECT_EQ(Joined(got), c.text) << c.lexer;
    Lexed want = LexCounting(Named(c.lexer), c.text + "\n", 4096);
    ASSERT_FALSE(want.texts.empty());
    want.texts.back().pop_back();
    if (want.texts.back().empty()) {
      want.texts.pop_back();
      want.tokens.pop_back();
    }
    ASSERT_EQ(got.texts, want.texts) << c.lexer;
    for (size_t i = 0; i < got.tokens.size(); ++i) {
      EXPECT_EQ(TokenTypeName(got.tokens[i].type), TokenTypeName(want.tokens[i].type))
          << c.lexer << " token " << i;
    }
  }
  const Lexed diff = LexCounting(Named("Diff"), cases[0].text, TextSource::kBlockSize);
  EXPECT_EQ(TokenTypeName(diff.tokens.back().type), TokenTypeName(TokenType::GenericDeleted));
  EXPECT_LE(diff.work, kWorkPerByte * cases[0].text.size());
}

TEST(LongTextTest, ALongLineIsReadOnceAndItsFirstBytesComeFirst) {
  // Plain text: the line comes in pieces, the first long before the line's
  // end has been read.
  const std::string one_line(1 << 20, 'a');
  for (const Lexer* lexer : {&FallbackLexer(), &Named("Text only")}) {
    const Lexed got = LexCounting(*lexer, one_line + "\nb\n", 4096);
    EXPECT_EQ(Joined(got), one_line + "\nb\n");
    ASSERT_GE(got.texts.size(), 2u);
    EXPECT_EQ(got.texts[0].size(), size_t{64 * 1024});
    EXPECT_EQ(got.texts.size(), 16u + 3u);  // sixteen pieces, the line feeds, "b"
    for (const Token& t : got.tokens) EXPECT_EQ(t.type, TokenType::Text);
    EXPECT_LE(got.work, 4 * one_line.size());
  }
  // A piece never ends inside a character.
  std::string wide;
  while (wide.size() < 200000) wide += "\u00e9";
  const Lexed pieces = LexCounting(FallbackLexer(), "a" + wide, 4096);
  EXPECT_EQ(Joined(pieces), "a" + wide);
  for (size_t i = 1; i < pieces.texts.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(pieces.texts[i][0]), 0xC3u) << i;
  }

  // Any other long token is scanned a few times over, not once for each
  // block read: a string of 2 MB read in blocks of 4 KB.
  const std::string string_line = "x = '" + std::string(2 << 20, 'a') + "'\n";
  const Lexed got = LexCounting(Named("Python"), string_line, 4096);
  ASSERT_GE(got.tokens.size(), 6u);
  EXPECT_EQ(got.tokens[5].type, TokenType::LiteralStringSingle);
  EXPECT_EQ(got.texts[5].size(), size_t{2 << 20});
  EXPECT_LE(got.work, kWorkPerByte * string_line.size());
}

}  // namespace
}  // namespace murvex::syntax
