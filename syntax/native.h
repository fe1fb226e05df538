// Lexing a complete text with any lexer, the native ones included: the JSON
// tokeniser and delegating lexers, which need the whole text before their
// first token.
//
// Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "syntax/lexer_def.h"

namespace murvex::syntax {

struct Span;

// Lexes text[0, len) with def, starting from the state stack ops (count 0:
// "root"), appending its tokens to out with starts offset by base. depth
// counts the lexers this call is nested in. False with err set when a state
// cannot be prepared.
bool LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text, size_t len,
             std::vector<Span>& out, size_t base, int depth, std::string& err);

// True when def can only lex a complete text (it cannot be streamed).
bool NeedsWholeText(const LexerDef* def);

// Pygments' JSON tokeniser (Lexer JSON and its relatives).
void LexJson(const char* text, size_t len, std::vector<Span>& out, size_t base);

}  // namespace murvex::syntax
