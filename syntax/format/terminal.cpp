// The terminal formatters: each line of a token's text behind the SGR
// sequences of its style entry, and a reset after it; line feeds between.
#include <string>
#include <vector>

#include "base/terminal_text.h"
#include "syntax/format/formatters.h"

namespace murvex::syntax {
namespace {

enum class Depth { k8, k16, k256, k16m };

void AppendSgr(std::string& s, std::string_view params) {
  s += "\x1b[";
  s += params;
  s += 'm';
}

void AppendColour(std::string& s, Depth depth, Colour c, bool background) {
  switch (depth) {
    case Depth::k8: {
      // The bright half of the table is the normal colour made bold.
      const int i = NearestAnsi16(c);
      if (i >= 8) AppendSgr(s, "1");
      AppendSgr(s, std::to_string((background ? 40 : 30) + i % 8));
      return;
    }
    case Depth::k16: {
      const int i = NearestAnsi16(c);
      const int base = i < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
      AppendSgr(s, std::to_string(base + i % 8));
      return;
    }
    case Depth::k256:
      AppendSgr(s, (background ? "48;5;" : "38;5;") + std::to_string(NearestXterm256(c)));
      return;
    case Depth::k16m:
      AppendSgr(s, (background ? "48;2;" : "38;2;") + std::to_string(c.r) + ";" +
                       std::to_string(c.g) + ";" + std::to_string(c.b));
      return;
  }
}

// Bold, underline, italic, colour, background: attributes that are unset or
// set off add nothing.
std::string Prefix(const Attributes& a, Depth depth) {
  std::string s;
  if (a.bold == Flag::kOn) AppendSgr(s, "1");
  if (a.underline == Flag::kOn) AppendSgr(s, "4");
  if (a.italic == Flag::kOn) AppendSgr(s, "3");
  if (a.colour) AppendColour(s, depth, *a.colour, false);
  if (a.background) AppendColour(s, depth, *a.background, true);
  return s;
}

Status Format(Depth depth, FdWriter& out, const Style& style, TokenStream& tokens) {
  std::vector<std::string> prefixes;
  prefixes.reserve(style.entries().size());
  for (const Style::Resolved& r : style.entries()) prefixes.push_back(Prefix(r.attributes, depth));

  Token t;
  while (!out.failed() && tokens.Next(t)) {
    const int slot = style.Slot(t.type);
    if (slot < 0 || prefixes[slot].empty()) {
      WriteTerminalSafe(out, t.text, KeepControls::kTabAndLineFeed);
      continue;
    }
    // Line by line, so that no colour is on at a line feed: a reader that
    // stops after a line leaves the terminal as it found it.
    std::string_view text = t.text;
    for (;;) {
      const size_t lf = text.find('\n');
      const std::string_view line = text.substr(0, lf);
      if (!line.empty()) {
        out.Write(prefixes[slot]);
        WriteTerminalSafe(out, line, KeepControls::kTabAndLineFeed);
        out.Write("\x1b[0m");
      }
      if (lf == std::string_view::npos) break;
      out.Write("\n");
      text.remove_prefix(lf + 1);
    }
  }
  // A failed write is not reported: the reader has gone, which ends a
  // preview normally.
  return tokens.status();
}

}  // namespace

Status FormatTerminal8(FdWriter& out, const Style& style, TokenStream& tokens, const OpenText&) {
  return Format(Depth::k8, out, style, tokens);
}
Status FormatTerminal16(FdWriter& out, const Style& style, TokenStream& tokens, const OpenText&) {
  return Format(Depth::k16, out, style, tokens);
}
Status FormatTerminal256(FdWriter& out, const Style& style, TokenStream& tokens, const OpenText&) {
  return Format(Depth::k256, out, style, tokens);
}
Status FormatTerminal16m(FdWriter& out, const Style& style, TokenStream& tokens, const OpenText&) {
  return Format(Depth::k16m, out, style, tokens);
}

}  // namespace murvex::syntax
