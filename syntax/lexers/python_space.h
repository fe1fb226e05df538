// Python's whitespace (str.isspace, and \s in its patterns of text), which
// Pygments' hand-written tokenisers skip: ASCII's, the information
// separators 0x1c to 0x1f, and Unicode's spaces and line separators.
//
// Internal to syntax/ (lexers/).
#pragma once

#include <cstddef>

namespace murvex::syntax {

// The length in bytes of the whitespace character that text[0, len) starts
// with (valid UTF-8 only), or 0.
inline size_t PythonSpaceAt(const char* text, size_t len) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (len == 0) return 0;
  const unsigned char c = b(0);
  if ((c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20)) return 1;
  if (c < 0x80) return 0;
  if (c == 0xc2 && len >= 2) return b(1) == 0x85 || b(1) == 0xa0 ? 2 : 0;
  if (len < 3) return 0;
  const unsigned cp = ((c & 0x0fu) << 12) | ((b(1) & 0x3fu) << 6) | (b(2) & 0x3fu);
  if ((c & 0xf0) != 0xe0 || (b(1) & 0xc0) != 0x80 || (b(2) & 0xc0) != 0x80) return 0;
  const bool space = cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200a) || cp == 0x2028 ||
                     cp == 0x2029 || cp == 0x202f || cp == 0x205f || cp == 0x3000;
  return space ? 3 : 0;
}

}  // namespace murvex::syntax
