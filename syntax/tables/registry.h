// The tables (syntax/tables/): the shipped lexers that syntax/gen/ writes
// from Pygments (shipped.h), their choice by file name (lexer.cpp, for
// syntax/lexer.h) and their patterns compiled at build time (serialised.h).
//
// The shipped lexers as the engine and the lexers use them: made from the
// generated table (tables/shipped.h) on first use, and found by index or by
// the alias that a code block names.
#pragma once

#include <cstddef>
#include <string_view>

#include "syntax/engine/lexer_def.h"
#include "syntax/lexer.h"

namespace murvex::syntax {

// Shipped lexer i (< kShippedLexerCount), its LexerDef made on first use;
// valid for the whole run. Not thread-safe, as the rest of the engine.
const Lexer& ShippedLexer(size_t i);
inline const LexerDef* ShippedDef(size_t i) { return ShippedLexer(i).def; }

// The shipped lexer with alias name (compared in lower case), or nullptr.
const LexerDef* FindByAlias(std::string_view name);

}  // namespace murvex::syntax
