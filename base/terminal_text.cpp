#include "base/terminal_text.h"

#include <cstdint>

namespace murvex {
namespace {

// The length of the valid UTF-8 sequence at the start of s (which begins
// with a byte >= 0x80), or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, uint32_t& code) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = b(0);
  size_t len;
  uint32_t min;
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
    code = (code << 6) | (b(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

// Splits text into runs that pass unchanged, calling pass(run) for each and
// bad() for each control character between them.
template <typename Pass, typename Bad>
void Scan(std::string_view text, KeepControls keep, Pass&& pass, Bad&& bad) {
  size_t run = 0;  // start of the current passing run
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      ++i;
      continue;
    }
    size_t len = 1;
    bool control;
    if (c < 0x80) {
      control = !(keep == KeepControls::kTabAndLineFeed && (c == '\t' || c == '\n'));
    } else {
      uint32_t code = 0;
      const size_t seq = Utf8SequenceLength(text.substr(i), code);
      if (seq > 0) {
        len = seq;
        control = code <= 0x9F;
      } else {
        control = c <= 0x9F;
      }
    }
    if (control) {
      if (i > run) pass(text.substr(run, i - run));
      bad();
      run = i + len;
    }
    i += len;
  }
  if (run < text.size()) pass(text.substr(run));
}

}  // namespace

void AppendTerminalSafe(std::string& out, std::string_view text, KeepControls keep) {
  Scan(
      text, keep, [&](std::string_view run) { out.append(run); }, [&] { out += '?'; });
}

bool WriteTerminalSafe(FdWriter& out, std::string_view text, KeepControls keep) {
  bool ok = true;
  Scan(
      text, keep, [&](std::string_view run) { ok = out.Write(run); }, [&] { ok = out.Write("?"); });
  return ok;
}

}  // namespace murvex
