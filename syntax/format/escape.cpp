/*
 * Escapes token text for three kinds of output in a single pass each. Walk cuts the text into
 * ASCII bytes, valid multi-byte sequences and stray bytes, and hands each piece to one of three
 * callbacks. Each appender supplies its own callbacks, which write straight to the end of out, so
 * what out already holds is kept.
 */
#include "syntax/format/escape.h"

#include <cstdint>

#include "base/utf8.h"

namespace murvex::syntax {
namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

// Writes the lowest digits * 4 bits of value, highest digit first and zero-padded: 0x1f with four
// digits gives 001f. Higher bits would be dropped, but the largest code passed here, 0x2029, fits
// in four.
void AppendHex(std::string& out, std::string_view prefix, uint32_t value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

// Calls ascii(c) for each byte below 0x80, wide(code, bytes) for each valid
// UTF-8 sequence and invalid(byte) for each byte that is not part of one.
template <typename Ascii, typename Wide, typename Invalid>
void Walk(std::string_view text, Ascii&& ascii, Wide&& wide, Invalid&& invalid) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ascii(c);
      ++i;
      continue;
    }
    uint32_t code = 0;
    const size_t len = Utf8SequenceLength(text.substr(i), code);
    // Only one byte is skipped, so the bytes after a bad lead byte are examined afresh: e2 82
    // followed by '|' gives two invalid calls and then an ordinary '|'.
    if (len == 0) {
      invalid(c);
      ++i;
      continue;
    }
    wide(code, text.substr(i, len));
    i += len;
  }
}

// Meant for codes from Walk's wide callback, which start at 0x80; an ASCII code would also pass
// the first test.
bool IsC1OrSeparator(uint32_t code) { return code <= 0x9F || code == 0x2028 || code == 0x2029; }

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text) {
  Walk(
      text,
      [&](uint8_t c) {
        switch (c) {
          case '"':
            out += "\\\"";
            return;
          case '\\':
            out += "\\\\";
            return;
          case '\b':
            out += "\\b";
            return;
          case '\f':
            out += "\\f";
            return;
          case '\n':
            out += "\\n";
            return;
          case '\r':
            out += "\\r";
            return;
          case '\t':
            out += "\\t";
            return;
        }
        if (c < 0x20 || c == 0x7F) return AppendHex(out, "\\u", c, 4);
        out += static_cast<char>(c);
      },
      [&](uint32_t code, std::string_view bytes) {
        if (IsC1OrSeparator(code)) return AppendHex(out, "\\u", code, 4);
        out += bytes;
      },
      [&](uint8_t) { out += "\\ufffd"; });
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  Walk(
      text,
      [&](uint8_t c) {
        switch (c) {
          case '"':
            out += "\\\"";
            return;
          case '\\':
            out += "\\\\";
            return;
          case '\a':
            out += "\\a";
            return;
          case '\b':
            out += "\\b";
            return;
          case '\f':
            out += "\\f";
            return;
          case '\n':
            out += "\\n";
            return;
          case '\r':
            out += "\\r";
            return;
          case '\t':
            out += "\\t";
            return;
          case '\v':
            out += "\\v";
            return;
        }
        // Go's \x takes exactly two digits, so a hex digit that follows in the text is not read as
        // part of the escape. Invalid bytes use the same form and so keep their value, which the
        // JSON output loses.
        if (c < 0x20 || c == 0x7F) return AppendHex(out, "\\x", c, 2);
        out += static_cast<char>(c);
      },
      [&](uint32_t code, std::string_view bytes) {
        if (IsC1OrSeparator(code)) return AppendHex(out, "\\u", code, 4);
        out += bytes;
      },
      [&](uint8_t c) { AppendHex(out, "\\x", c, 2); });
  out += '"';
}

void AppendMarkupText(std::string& out, std::string_view text) {
  Walk(
      text,
      [&](uint8_t c) {
        switch (c) {
          case '&':
            out += "&amp;";
            return;
          case '<':
            out += "&lt;";
            return;
          case '>':
            out += "&gt;";
            return;
          case '"':
            out += "&quot;";
            return;
          case '\'':
            // The numeric reference is understood by HTML and XML alike, whereas HTML 4 does not
            // define &apos;.
            out += "&#39;";
            return;
          case '\t':
          case '\n':
            out += static_cast<char>(c);
            return;
        }
        // Carriage return comes here too, as only TAB and LF were kept above. Since c is below
        // 0x20, adding it to 0x80 gives a valid last UTF-8 byte: 0x1b becomes e2 90 9b, U+241B.
        if (c < 0x20) {  // U+2400 + c
          out += "\xe2\x90";
          out += static_cast<char>(0x80 + c);
        } else if (c == 0x7F) {
          out += "\xe2\x90\xa1";  // U+2421
        } else {
          out += static_cast<char>(c);
        }
      },
      [&](uint32_t code, std::string_view bytes) {
        // Unlike the other two outputs, this one lets U+2028 and U+2029 through unchanged.
        if (code <= 0x9F) {
          out += kReplacement;
        } else {
          out += bytes;
        }
      },
      [&](uint8_t) { out += kReplacement; });
}

}  // namespace murvex::syntax
