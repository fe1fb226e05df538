// Shen (LexerKind kShen): the table machine, whose tokens are then retyped
// as Pygments' ShenLexer does after its rules: the symbol after an opening
// parenthesis by its MAPPINGS (else a function), a few builtins anywhere,
// and the name (and a define's type signature, a datatype's types) that
// follows a declaration keyword. Token by token, as they come.
//
// Internal to syntax/ (lexers/any_lexer.cpp).
#pragma once

#include <memory>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/nest.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

std::unique_ptr<StreamLexer> NewShenLexer(const LexerDef* def, const Nest& nest, int depth);

}  // namespace murvex::syntax
