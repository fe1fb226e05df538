// Tokens: what a lexer makes of a text, and the taxonomy of their types.
//
// The taxonomy is Pygments' own (Token.Name.Function is NameFunction),
// numbered in families so that relations fall out of arithmetic: a category
// is a multiple of 1000, a type with sub-types of its own a multiple of 100
// within it, and its sub-types follow it one by one. Truncating a type
// towards zero to a multiple of 100 gives its sub-category, to a multiple of
// 1000 its category. Special types are negative.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvex::syntax {

enum class TokenType : int32_t {
  // Special types.
  Escape = -9,
  Other = -8,
  Error = -7,
  Background = -1,  // the style's entry for the text as a whole; never a token
  None = 0,         // Pygments' root type, Token itself

  Keyword = 1000,
  KeywordConstant,
  KeywordDeclaration,
  KeywordNamespace,
  KeywordPseudo,
  KeywordReserved,
  KeywordType,

  Name = 2000,
  NameAttribute,
  NameClass,
  NameConstant,
  NameDecorator,
  NameEntity,
  NameException,
  NameLabel,
  NameNamespace,
  NameOther,
  NameProperty,
  NameTag,
  NameBuiltin = 2100,
  NameBuiltinPseudo,
  NameFunction = 2200,
  NameFunctionMagic,
  NameVariable = 2300,
  NameVariableClass,
  NameVariableGlobal,
  NameVariableInstance,
  NameVariableMagic,

  Literal = 3000,
  LiteralDate,
  LiteralString = 3100,
  LiteralStringAffix,
  LiteralStringBacktick,
  LiteralStringChar,
  LiteralStringDelimiter,
  LiteralStringDoc,
  LiteralStringDouble,
  LiteralStringEscape,
  LiteralStringHeredoc,
  LiteralStringInterpol,
  LiteralStringOther,
  LiteralStringRegex,
  LiteralStringSingle,
  LiteralStringSymbol,
  LiteralNumber = 3200,
  LiteralNumberBin,
  LiteralNumberFloat,
  LiteralNumberHex,
  LiteralNumberInteger,
  LiteralNumberIntegerLong,
  LiteralNumberOct,

  Operator = 4000,
  OperatorWord,

  Punctuation = 5000,
  PunctuationMarker,

  Comment = 6000,
  CommentHashbang,
  CommentMultiline,
  CommentSingle,
  CommentSpecial,
  CommentPreproc = 6100,
  CommentPreprocFile,

  Generic = 7000,
  GenericDeleted,
  GenericEmph,
  GenericError,
  GenericHeading,
  GenericInserted,
  GenericOutput,
  GenericPrompt,
  GenericStrong,
  GenericSubheading,
  GenericTraceback,
  GenericUnderline,  // not in Pygments' own taxonomy; styles may still set it

  Text = 8000,
  TextWhitespace,
};

// The type truncated towards zero to a multiple of 100 (LiteralStringDoc
// gives LiteralString, NameFunction gives Name).
constexpr TokenType SubCategory(TokenType t) {
  return static_cast<TokenType>(static_cast<int32_t>(t) / 100 * 100);
}
// The type truncated towards zero to a multiple of 1000.
constexpr TokenType Category(TokenType t) {
  return static_cast<TokenType>(static_cast<int32_t>(t) / 1000 * 1000);
}

// The enumerator's name ("NameFunction"); "" for a value outside the enum.
std::string_view TokenTypeName(TokenType t);

// The type of a Pygments dotted name ("Token.Name.Function", "Name.Function"
// or "NameFunction" all give NameFunction). A name outside the taxonomy
// gives its nearest ancestor inside it ("Token.Name.Builtin.Type" gives
// NameBuiltin); false when not even the first element is known.
bool TokenTypeFromName(std::string_view name, TokenType& out);

// One token: its type and its text.
struct Token {
  TokenType type = TokenType::None;
  std::string_view text;  // valid until the stream produces the next token
};

// A lazily produced sequence of tokens: each is computed when it is asked
// for, so a consumer that stops early pays only for what it took. The
// token texts, in order, make up the lexed text.
class TokenStream {
 public:
  virtual ~TokenStream() = default;
  // Fills t with the next token; false at the end of the text, or after a
  // failure to read more of it (see status()).
  virtual bool Next(Token& t) = 0;
  // Success at the end of the text; the read error that ended the stream
  // early otherwise.
  virtual Status status() const = 0;
};

}  // namespace murvex::syntax
