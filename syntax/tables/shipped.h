// The table of shipped lexers, written by the generator (syntax/gen/) into
// the build tree, which defines everything declared here. It holds offsets
// rather than pointers, so that none of it is relocated when the program
// starts; tables/registry.h makes a lexer's LexerDef from it on first use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "syntax/engine/lexer_def.h"

namespace murvex::syntax {

// The number of shipped lexers, in registration order: Pygments' own order
// of lexer classes.
extern const size_t kShippedLexerCount;

// Fills d with the tables of shipped lexer i (< kShippedLexerCount).
void MakeShippedDef(size_t i, LexerDef& d);

// What choosing a lexer reads, for each shipped lexer in the same order:
// offsets into kShippedSelectionText of its file-name patterns, its alias
// file-name patterns and its aliases (each a text of lines ended by '\n',
// then by '\0'), and its priority. Copies of its LexerDef's, kept together
// so that a choice touches a few pages of the image.
struct LexerSelection {
  uint32_t filenames;
  uint32_t alias_filenames;
  uint32_t aliases;
  int32_t priority;
};
extern const LexerSelection kShippedSelection[];
extern const char kShippedSelectionText[];

}  // namespace murvex::syntax
