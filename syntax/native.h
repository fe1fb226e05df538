// Lexing a complete text with any lexer, the native ones included, and the
// helpers that the native lexers share.
//
// Internal to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/lexer_def.h"
#include "syntax/stream_lexer.h"

namespace murvex::syntax {

// Lexes text[0, len) with def, starting from the state stack ops (count 0:
// "root"), appending its tokens to out with starts offset by base. depth
// counts the lexers this call is nested in. False with err set when a state
// cannot be prepared.
bool LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text, size_t len,
             std::vector<Span>& out, size_t base, int depth, std::string& err);

// A piece of a text handed to another lexer: text[start, start + len).
struct Piece {
  size_t start;
  size_t len;
};

// Lexes the pieces of text, joined, with def and appends the tokens mapped
// back to where each piece came from (split where a piece ends), starts
// offset by base. The tokens are in order among themselves.
bool LexPieces(const LexerDef* def, const char* text, const std::vector<Piece>& pieces,
               std::vector<Span>& out, size_t base, int depth, std::string& err);

// The shipped lexer with alias name (compared in lower case), or nullptr.
const LexerDef* FindByAlias(std::string_view name);

// s without the ASCII white space at its ends, as Python's str.strip().
std::string_view Strip(std::string_view s);

}  // namespace murvex::syntax
