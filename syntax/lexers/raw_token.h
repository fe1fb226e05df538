// Raw token data (*.raw, Pygments' RawTokenFormatter output): one token a
// line, "Token.Name.Builtin<TAB>'print'", the type's dotted name and the
// Python repr of its text.
//
// Pygments' lexer yields the decoded values: its tokens are the strings the
// lines spell, not spans of the file. A preview shows the file's own bytes,
// so this lexer gives each line (its line feed included) the type the line
// names instead, and Error to a line Pygments would take as Error (no tab,
// a malformed type name, a value that is no Python str literal). A type
// outside our taxonomy takes its nearest ancestor's (Token.Name.Foo is
// Name; Token.Foo is Token itself).
//
// Where it differs from Pygments beyond that: the blank lines at the start
// and the end of the file, which Pygments drops, are Text; a value is
// checked as one or more string literals (u, U, r or R prefixed, in single,
// double or triple quotes, with their escapes, perhaps a comment after
// them) and nothing else Python's literal_eval would take (parentheses
// around them); \N{...} takes any name;
// only ASCII whitespace is stripped. A line that runs kMaxLookAhead bytes
// without a line feed is Error to its end.
//
// Internal to syntax/ (lexers/any_lexer.cpp).
#pragma once

#include <memory>
#include <string_view>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/stream_lexer.h"
#include "syntax/token.h"

namespace murvex::syntax {

std::unique_ptr<StreamLexer> NewRawTokenLexer();

// The type that one line (without its line feed) names, Error when Pygments
// would take the line as Error.
TokenType RawTokenLineType(std::string_view line);

}  // namespace murvex::syntax
