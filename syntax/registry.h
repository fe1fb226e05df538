// The table of shipped lexers, written by the generator (syntax/gen/) into
// the build tree. It holds offsets rather than pointers, so that none of it
// is relocated when the program starts; a lexer's LexerDef is made from it
// when the lexer is first used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "syntax/lexer.h"
#include "syntax/lexer_def.h"

namespace murvex::syntax {

// The number of shipped lexers, in registration order: Pygments' own order
// of lexer classes.
extern const size_t kShippedLexerCount;

// Fills d with the tables of shipped lexer i (< kShippedLexerCount).
void MakeShippedDef(size_t i, LexerDef& d);

// Shipped lexer i, its LexerDef made on first use; valid for the whole run.
// Not thread-safe, as the rest of the engine.
const Lexer& ShippedLexer(size_t i);
inline const LexerDef* ShippedDef(size_t i) { return ShippedLexer(i).def; }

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
