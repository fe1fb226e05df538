/*
 * Decodes one UTF-8 sequence strictly and, on top of that, finds the first invalid byte in a text,
 * stepping over ASCII itself.
 */
#include "base/utf8.h"

namespace murvex {

size_t Utf8SequenceLength(std::string_view s, uint32_t& code) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = b(0);
  size_t len;
  uint32_t min;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values past 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2, min = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3, min = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    // For E2 82 AC code goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (b(i) & 0x3F);
  }
  // min rejects overlong forms the lead byte lets through, such as E0 80 80.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

size_t FirstInvalidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t code;
    const size_t len = Utf8SequenceLength(text.substr(i), code);
    if (len == 0) return i;
    i += len;
  }
  return std::string_view::npos;
}

}  // namespace murvex
