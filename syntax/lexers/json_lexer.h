// Pygments' JSON tokeniser (the lexer JSON and its relatives), run over a
// text still being read.
//
// Internal to syntax/ (lexers/any_lexer.cpp).
#pragma once

#include <memory>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

// A character-by-character state machine, as Pygments has it: strings (and
// the white space and comments after them) wait until the next significant
// character tells a key (":" follows: NameTag) from a value. They wait for
// at most kMaxLookAhead bytes; past that they are values. The retype rows
// of def, if any, are applied to the tokens.
std::unique_ptr<StreamLexer> NewJsonLexer(const LexerDef* def);

}  // namespace murvex::syntax
