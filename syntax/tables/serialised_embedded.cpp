/*
 * Spans the bytes between two symbols of C linkage, whose addresses bound the embedded data.
 */
#include "syntax/tables/serialised.h"

extern "C" const uint8_t murvex_lexer_patterns_begin[];
extern "C" const uint8_t murvex_lexer_patterns_end[];

namespace murvex::syntax {

std::span<const uint8_t> SerialisedPatterns() {
  return {murvex_lexer_patterns_begin, murvex_lexer_patterns_end};
}

}  // namespace murvex::syntax
