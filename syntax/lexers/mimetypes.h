// The lexer for a mimetype, as Pygments' get_lexer_for_mimetype chooses it:
// the first lexer registered that lists the mimetype. The table is written
// by the generator (mimetypes.cpp in the build tree).
//
// Internal to syntax/ (lexers/hand_on.cpp).
#pragma once

#include <string_view>

#include "syntax/engine/lexer_def.h"

namespace murvex::syntax {

// nullptr when no lexer lists mimetype, or the one that does is left out.
const LexerDef* FindByMimetype(std::string_view mimetype);

}  // namespace murvex::syntax
