/*
 * Checks the token taxonomy from three sides: the truncation arithmetic on enum values, the
 * parsing of dotted names, and the agreement of both name conversions over the numeric range. The
 * tests are independent of each other and need no lexer.
 */
#include "syntax/token.h"

#include <gtest/gtest.h>

namespace murvex::syntax {
namespace {

TEST(TokenTypeTest, FamiliesFallOutOfTruncation) {
  // LiteralStringDoc is 3105, and 3105 / 100 * 100 is 3100, LiteralString.
  EXPECT_EQ(SubCategory(TokenType::LiteralStringDoc), TokenType::LiteralString);
  EXPECT_EQ(SubCategory(TokenType::LiteralNumberIntegerLong), TokenType::LiteralNumber);
  EXPECT_EQ(SubCategory(TokenType::NameFunction), TokenType::NameFunction);
  EXPECT_EQ(SubCategory(TokenType::NameFunctionMagic), TokenType::NameFunction);
  EXPECT_EQ(SubCategory(TokenType::NameTag), TokenType::Name);
  EXPECT_EQ(Category(TokenType::CommentPreprocFile), TokenType::Comment);
  EXPECT_EQ(Category(TokenType::TextWhitespace), TokenType::Text);
  // Integer division rounds towards zero, so -7 / 100 is 0, which is None.
  EXPECT_EQ(SubCategory(TokenType::Error), TokenType::None);
  EXPECT_EQ(static_cast<int>(TokenType::Error), -7);
  EXPECT_EQ(static_cast<int>(TokenType::CommentPreproc), 6100);
}

TEST(TokenTypeTest, NamesFromPygments) {
  struct Case {
    std::string_view name;
    bool found;
    TokenType want;
  } cases[] = {
      {"Token", true, TokenType::None},
      {"Token.Name.Function", true, TokenType::NameFunction},
      {"Name.Function", true, TokenType::NameFunction},
      {"NameFunction", true, TokenType::NameFunction},
      {"Token.Literal.Number.Integer.Long", true, TokenType::LiteralNumberIntegerLong},
      {"Token.Name.Builtin.Type", true, TokenType::NameBuiltin},
      {"Token.Text.Whitespace", true, TokenType::TextWhitespace},
      {"Token.Error", true, TokenType::Error},
      {"Token.Keyword.Nonsense.Deeper", true, TokenType::Keyword},
      {"Token.Nonsense", false, TokenType::None},
      {"", false, TokenType::None},
  };
  for (const Case& c : cases) {
    TokenType got = TokenType::None;
    EXPECT_EQ(TokenTypeFromName(c.name, got), c.found) << c.name;
    // For a name that isn't found only the return value is checked; want is just a filler there.
    if (c.found) {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

TEST(TokenTypeTest, EveryNameRoundTrips) {
  // The bounds reach past Escape (-9) and TextWhitespace (8001). Values in the gaps between
  // families have an empty name and are skipped.
  for (int v = -10; v <= 8100; ++v) {
    const TokenType t = static_cast<TokenType>(v);
    const std::string_view name = TokenTypeName(t);
    if (name.empty()) continue;
    TokenType back = TokenType::None;
    ASSERT_TRUE(TokenTypeFromName(name, back)) << name;
    EXPECT_EQ(back, t) << name;
  }
  EXPECT_EQ(TokenTypeName(TokenType::NameFunction), "NameFunction");
  // 2999 falls in the gap between the Name family and Literal at 3000, so it has no name.
  EXPECT_EQ(TokenTypeName(static_cast<TokenType>(2999)), "");
}

}  // namespace
}  // namespace murvex::syntax
