/*
 * Finds the serialised patterns of one lexer state by reading 32-bit words from a table: the
 * lexer's index gives its range of states, the state its entry, and the entry the bytes. An empty
 * span means a check failed or the state has none.
 */
#include "syntax/serialised.h"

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
  const std::span<const uint8_t> d = SerialisedPatterns();
  if (d.size() < 4) return {};
  const uint32_t lexers = Word(d, 0);
  if (lexer_index >= lexers || d.size() < 4 * (lexers + 2)) return {};
  const uint32_t first = Word(d, 1 + lexer_index);
  const uint32_t next = Word(d, 2 + lexer_index);
  if (s >= next - first) return {};
  const size_t entry = 2 + lexers + 3 * (first + s);
  if (d.size() < 4 * (entry + 3)) return {};
  const uint32_t offset = Word(d, entry), size = Word(d, entry + 1), map = Word(d, entry + 2);
  // Checking offset first keeps the subtraction from wrapping.
  if (size == 0 || offset > d.size() || size > d.size() - offset) return {};
  if (maps != nullptr) *maps = map != 0 && map < d.size() ? d.data() + map : nullptr;
  return d.subspan(offset, size);
}

}  // namespace murvex::syntax
