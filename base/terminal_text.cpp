#include "base/terminal_text.h"

#include <cstdint>

#include "base/utf8.h"

namespace murvex {
size_t TerminalControlAt(std::string_view text, size_t i, KeepControls keep) {
  const uint8_t c = static_cast<uint8_t>(text[i]);
  if (c >= 0x20 && c < 0x7F) return 0;
  if (c < 0x80) return keep == KeepControls::kTabAndLineFeed && (c == '\t' || c == '\n') ? 0 : 1;
  uint32_t code = 0;
  const size_t seq = Utf8SequenceLength(text.substr(i), code);
  if (seq > 0) return code <= 0x9F ? seq : 0;
  return c <= 0x9F ? 1 : 0;
}

namespace {

// Splits text into runs that pass unchanged, calling pass(run) for each and
// bad() for each control character between them.
template <typename Pass, typename Bad>
void Scan(std::string_view text, KeepControls keep, Pass&& pass, Bad&& bad) {
  size_t run = 0;  // start of the current passing run
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {  // the common case, without a call
      ++i;
      continue;
    }
    if (const size_t len = TerminalControlAt(text, i, keep)) {
      if (i > run) pass(text.substr(run, i - run));
      bad();
      i += len;
      run = i;
      continue;
    }
    // Not a control: a valid sequence passes whole, a stray byte alone.
    uint32_t code = 0;
    const size_t seq = c < 0x80 ? 1 : Utf8SequenceLength(text.substr(i), code);
    i += seq > 0 ? seq : 1;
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
