/*
 * Walks from the header to a state's entry and then to its blob, checking the bounds before each
 * read; a bad map offset costs only the maps, not the blob.
 */
#include "syntax/tables/serialised.h"

#include <cstring>

namespace murvex::syntax {
namespace {

uint32_t Word(std::span<const uint8_t> d, size_t i) {
  uint32_t w;
  std::memcpy(&w, d.data() + 4 * i, 4);
  return w;
}

}  // namespace

std::span<const uint8_t> SerialisedState(size_t lexer_index, size_t s, const uint8_t** maps) {
  return SerialisedStateIn(SerialisedPatterns(), lexer_index, s, maps);
}

std::span<const uint8_t> SerialisedStateIn(std::span<const uint8_t> d, size_t lexer_index, size_t s,
                                           const uint8_t** maps) {
  if (d.size() < 8 || Word(d, 0) != kSerialisedMagic) return {};
  const uint32_t lexers = Word(d, 1);
  if (lexer_index >= lexers || d.size() < 4 * (size_t{lexers} + 3)) return {};
  const uint32_t first = Word(d, 2 + lexer_index);
  const uint32_t next = Word(d, 3 + lexer_index);
  if (next < first || s >= next - first) return {};
  // With 2 lexers, first = 4 and s = 1, the entry starts at word 5 + 3 * 5 = 20.
  const size_t entry = 3 + size_t{lexers} + 3 * (size_t{first} + s);
  if (d.size() < 4 * (entry + 3)) return {};
  const uint32_t offset = Word(d, entry), size = Word(d, entry + 1), map = Word(d, entry + 2);
  // The size is compared by subtraction because offset + size could wrap in 32 bits.
  if (size == 0 || offset > d.size() || size > d.size() - offset) return {};
  if (maps != nullptr) *maps = map != 0 && map < d.size() ? d.data() + map : nullptr;
  return d.subspan(offset, size);
}

}  // namespace murvex::syntax
