// Our own lexers (syntax/lexers/): the counterparts of Pygments' Python
// code (JSON, the lexers that splice another's tokens into their own, the
// rules' callbacks), and this, the one place that knows every kind.
//
// The lexer of any shipped lexer's tables, whatever its kind: the table
// machine (engine/machine.h) or one of the lexers of this room (JSON, the
// lexers that splice another's tokens into their own). It is also the Nest
// through which any of them hands a region of its text to another.
//
// Internal to syntax/ (tokenise.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/nest.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

// The nest that knows every kind of lexer.
const Nest& AnyLexer();

// A lexer for def from its state stack [root] (or the states of ops
// [first, first + count) above root); depth counts nested lexers.
inline std::unique_ptr<StreamLexer> NewStreamLexer(const LexerDef* def,
                                                   const int16_t* ops = nullptr, size_t count = 0,
                                                   int depth = 0) {
  return AnyLexer().NewLexer(def, ops, count, depth);
}

}  // namespace murvex::syntax
