// The table of shipped lexers, written by the generator (syntax/gen/) into
// the build tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "syntax/lexer.h"

namespace murvex::syntax {

// In registration order: Pygments' own order of lexer classes.
extern const Lexer kShippedLexers[];
extern const size_t kShippedLexerCount;

// The file-name patterns and priority of each shipped lexer, in the same
// order (copies of its LexerDef's, kept together for selection).
struct LexerPatterns {
  const char* filenames;
  const char* alias_filenames;
  int32_t priority;
};
extern const LexerPatterns kShippedLexerPatterns[];

}  // namespace murvex::syntax
