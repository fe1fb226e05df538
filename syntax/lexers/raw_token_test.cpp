#include "syntax/lexers/raw_token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax/named_lexer.h"
#include "syntax/tokenise.h"

namespace murvex::syntax {
namespace {

// The type of each byte of text, lexed as raw token data read in blocks.
std::vector<TokenType> ByteTypes(const std::string& text, size_t block) {
  std::vector<TokenType> types;
  auto stream = Tokenise(Named("Raw token data"), TextSource::FromString(text, block));
  EXPECT_TRUE(stream.ok()) << stream.message();
  if (!stream.ok()) return types;
  Token t;
  while (stream.value()->Next(t)) types.insert(types.end(), t.text.size(), t.type);
  EXPECT_TRUE(stream.value()->status().ok());
  return types;
}

void Append(std::string& text, std::vector<TokenType>& want, const std::string& piece,
            TokenType type) {
  text += piece;
  want.insert(want.end(), piece.size(), type);
}

TEST(RawTokenTest, BlankLinesAreErrorOnlyBetweenLinesInEveryWindow) {
  // Pygments drops the blank lines at the start and the end of the text and
  // takes the others as malformed lines.
  std::string text;
  std::vector<TokenType> want;
  Append(text, want, "\n\n", TokenType::Text);
  Append(text, want, "Token.Keyword\t'def'\n", TokenType::Keyword);
  Append(text, want, "\n", TokenType::Error);
  Append(text, want, "no tab here\n", TokenType::Error);
  Append(text, want, "Token.Name.Builtin\t\"print\"\n", TokenType::NameBuiltin);
  Append(text, want, "\n\n\n", TokenType::Text);
  for (size_t block : {size_t{1}, size_t{3}, size_t{4096}}) {
    EXPECT_EQ(ByteTypes(text, block), want) << "block " << block;
  }
}

TEST(RawTokenTest, ALineLongerThanTheLookAheadIsErrorToItsEnd) {
  std::string text;
  std::vector<TokenType> want;
  Append(text, want, "Token.Text\t'" + std::string(kMaxLookAhead + 10, 'a') + "'\n",
         TokenType::Error);
  Append(text, want, "Token.Comment\t'# ok'\n", TokenType::Comment);
  EXPECT_EQ(ByteTypes(text, 65536), want);
}

}  // namespace
}  // namespace murvex::syntax
