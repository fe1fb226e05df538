// Tokenising a text with a lexer.
#pragma once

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
// match. The token texts, in order, make up the normalised text exactly;
// a read error ends the stream early (status()).
//
// Fails with "the lexer cannot be prepared: ..." when a rule of the lexer's
// first state does not compile (a later state that fails to compile ends the
// stream with that error instead).
Result<std::unique_ptr<TokenStream>> Tokenise(const Lexer& lexer,
                                              std::unique_ptr<TextSource> source);

}  // namespace murvex::syntax
