// The table of shipped lexers, written by the generator (syntax/gen/) into
// the build tree.
#pragma once

#include <cstddef>

#include "syntax/lexer.h"

namespace murvex::syntax {

// In registration order: Pygments' own order of lexer classes.
extern const Lexer kShippedLexers[];
extern const size_t kShippedLexerCount;

}  // namespace murvex::syntax
