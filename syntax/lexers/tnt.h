// Typographic Number Theory: Pygments' hand-written tokeniser of it, one
// statement (a line number, a formula, the rule that proves it and the
// lines it cites, or a comment) at a time over a text still being read.
//
// Internal to syntax/ (lexers/any_lexer.cpp).
#pragma once

#include <memory>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

// def's state 0 holds the patterns of rule names, line numbers and comments.
// A statement that runs kMaxLookAhead past its start is taken as if the text
// ended there.
std::unique_ptr<StreamLexer> NewTntLexer(const LexerDef* def);

}  // namespace murvex::syntax
