// For tests: the shipped lexer of a name, or the fallback and a test
// failure when there is none.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "syntax/lexer.h"

namespace murvex::syntax {

inline const Lexer& Named(std::string_view name) {
  for (const Lexer& l : ShippedLexers()) {
    if (LexerName(l) == name) return l;
  }
  ADD_FAILURE() << "no lexer " << name;
  return FallbackLexer();
}

}  // namespace murvex::syntax
