// The lexers that take a MIME body (and an HTTP one) once its headers have
// chosen how: one token type for all of it, a body part for the lexer of its
// content type, or a multipart body split at its boundary lines. Each runs
// over the rest of a text still being read.
//
// Internal to syntax/ (lexers/hand_on.cpp).
#pragma once

#include <memory>
#include <string>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/nest.h"
#include "syntax/engine/stream_lexer.h"
#include "syntax/token.h"

namespace murvex::syntax {

// All of the text as tokens of type t.
std::unique_ptr<StreamLexer> NewPlainLexer(TokenType t);

// A body part: Other when it is all white space (as far as kMaxLookAhead
// shows) or def is nullptr, else lexed by def.
std::unique_ptr<StreamLexer> NewBodyPartLexer(const LexerDef* def, const Nest& nest, int depth);

// A multipart body: Text up to the first line "--BOUNDARY\n" or
// "--BOUNDARY--\n", such lines as String.Delimiter, each part between two of
// them as a body part of part (nullptr: Other), and the text after the last
// one as Text. A part is held until its closing line; one that does not end
// within kMaxLookAhead is taken, with all that follows, as the text after
// the last boundary.
std::unique_ptr<StreamLexer> NewMultipartLexer(std::string boundary, const LexerDef* part,
                                               const Nest& nest, int depth);

}  // namespace murvex::syntax
