// The comparisons of name retyping (RetypeMatch in engine/lexer_def.h) that
// are more than a look-up of the text: Dylan's and Lasso's lowercased
// names, and Vim's abbreviated commands.
//
// Internal to syntax/ (engine/runtime.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murvex::syntax {

// word as Python's str.lower() gives it where the result can be ASCII (the
// sets compared with are ASCII), into out; without its trailing '='s when
// strip_equals (Lasso's member names, "name=" being the setter).
void LowerWord(std::string_view word, bool strip_equals, std::string& out);

// Whether word names one of pairs ("abbreviation full-name", sorted), as
// Pygments' VimLexer.is_in decides it: the pair that word bisects to, or
// the one before, has an abbreviation that word begins with and a full name
// that begins with word.
bool VimAbbreviates(const std::vector<std::string_view>& pairs, std::string_view word);

}  // namespace murvex::syntax
