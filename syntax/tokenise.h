// Tokenising a text with a lexer: the highlighter's front door, with
// lexer.h (choosing a lexer), token.h and text_source.h. Behind it, engine/
// runs lexers, lexers/ holds our own, tables/ the shipped lexers' tables,
// format/ writes tokens out and tools/ the programs built around them.
#pragma once

#include <cstdint>
#include <memory>

#include "base/result.h"
#include "syntax/lexer.h"
#include "syntax/text_source.h"
#include "syntax/token.h"

namespace murvex::syntax {

// A lazily produced token stream of source's text lexed by lexer, starting
// in the state "root". The stream reads the source only as far as lexing has
// got and forgets text it no longer needs, so a consumer that stops early
// pays only for what it took, and memory stays bounded by the longest single
// match (a run of ".+" comes in pieces of 64 KiB, so a long line of plain
// text does not count as one; a token longer than what was read makes the
// stream read as much again, not one more block). The token texts, in order, make up the normalised text exactly;
// a read error ends the stream early (status()).
//
// The stream's matching work (machine.h) is bounded by kWorkBase and
// kWorkPerByte for each byte read: ordinary text costs a byte or two of
// work a byte, a long token a few more; past the budget (a rule that scans
// far ahead at every position of a line) the rest of the text is given as
// plain text, one Text token for each run of characters other than line
// feed and one for each line feed, so that a preview always completes.
//
// Fails with "the lexer cannot be prepared: ..." when a rule of the lexer's
// first state does not compile (a later state that fails to compile ends the
// stream with that error instead).
inline constexpr uint64_t kWorkBase = 4u << 20;
inline constexpr uint64_t kWorkPerByte = 16;

Result<std::unique_ptr<TokenStream>> Tokenise(const Lexer& lexer,
                                              std::unique_ptr<TextSource> source);

}  // namespace murvex::syntax
