// How a lexer hands a region of its text to another lexer (a rule's
// using(), a code block, the HTML around a template's tags): the other
// lexer may be of any kind, so the lexers that nest others reach it through
// this interface, which lexers/any_lexer.h implements for every kind. The
// engine thus knows nothing of the lexers built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/result.h"
#include "syntax/engine/lexer_def.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

class Nest {
 public:
  // A lexer for def from its state stack [root] (or the states of ops
  // [first, first + count) above root, as using(..., state=) gives); depth
  // counts nested lexers, to bound using(this) recursion.
  virtual std::unique_ptr<StreamLexer> NewLexer(const LexerDef* def, const int16_t* ops,
                                                size_t count, int depth) const = 0;

  // Lexes the complete text[0, len) with def, starting from the state stack
  // ops (count 0: "root"), appending its tokens to out with starts offset by
  // base. Past the work budget (engine/machine.h) the rest of the text is
  // one Text token. Fails when a state of def cannot be prepared.
  virtual Status LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text,
                         size_t len, std::vector<Span>& out, size_t base, int depth) const = 0;

 protected:
  ~Nest() = default;
};

}  // namespace murvex::syntax
