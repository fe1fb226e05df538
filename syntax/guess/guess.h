// The choice of a lexer from a text alone, as Pygments' guess_lexer makes
// it: a Vim modeline's file type first, else the lexer whose heuristic
// (analyse_text, carried in analysers_*.cpp) gives the text the highest
// score, the first in class-name order among equals, and at once the first
// that is sure (1.0).
//
// Not thread-safe, as the rest of the engine.
#pragma once

#include <cstddef>
#include <string_view>

#include "syntax/engine/lexer_def.h"

namespace murvex::syntax::guess {

// The heuristics read at most this much of a text (cut at a character's
// start); Pygments reads all of it, which makes the cost of a guess grow
// with the text for no better answer.
inline constexpr size_t kGuessBytes = 64 * 1024;

// pygments.modeline.get_filetype_from_buffer: the file type that a Vim
// modeline ("vim: set ft=python:", "ex: syntax=c") names in one of the last
// five lines, else in one of the first six (the sixth first); empty when
// there is none.
std::string_view ModelineFiletype(std::string_view text);

// The shipped lexer that guess_lexer(text) gives, or nullptr where it finds
// none (all scores 0, or the lexer it finds does not ship).
const LexerDef* GuessLexer(std::string_view text);

}  // namespace murvex::syntax::guess
