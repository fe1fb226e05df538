/*
 * Chooses a lexer for a text in two stages. A modeline is looked for first, in the whole text, and
 * wins if its file type is a known alias. Otherwise the text is cut to a bounded head and each
 * entry of kGuessOrder scores it in turn.
 */
#include "syntax/guess/guess.h"

#include <vector>

#include "syntax/guess/analyse.h"
#include "syntax/guess/guess_order.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax::guess {
namespace {

constexpr size_t kModelineLines = 5;

std::string_view LineFiletype(std::string_view line) {
  static const Pattern modeline(R"(
    (?: vi | vim | ex ) (?: [<=>]? \d* )? :
    .* (?: ft | filetype | syn | syntax ) = ( [^:\s]+ )
)",
                                kVerbose);
  const std::optional<Found> m = modeline.SearchFound(line);
  return m ? m->Group(line, 1) : std::string_view();
}

}  // namespace

std::string_view ModelineFiletype(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  for (size_t k = 0; k < kModelineLines && k < lines.size(); ++k) {
    if (std::string_view ft = LineFiletype(lines[lines.size() - 1 - k]); !ft.empty()) return ft;
  }
  // i runs from 5 down to 0; a shorter text skips the indexes it lacks.
  for (size_t i = kModelineLines + 1; i-- > 0;) {
    if (i >= lines.size()) continue;
    if (std::string_view ft = LineFiletype(lines[i]); !ft.empty()) return ft;
  }
  return {};
}

const LexerDef* GuessLexer(std::string_view text) {
  if (std::string_view ft = ModelineFiletype(text); !ft.empty()) {
    if (const LexerDef* def = FindByAlias(ft)) return def;
  }
  if (text.size() > kGuessBytes) {
    // text[cut] exists, as the text is longer; stepping back keeps a character whole.
    size_t cut = kGuessBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  double best = 0.0;
  const GuessEntry* chosen = nullptr;
  for (size_t i = 0; i < kGuessOrderCount; ++i) {
    const double rv = Analyse(kGuessOrder[i].heuristic, text);
    if (rv == 1.0) {
      chosen = &kGuessOrder[i];
      break;
    }
    // Strictly greater, so the first of equal scores stays.
    if (rv > best) {
      best = rv;
      chosen = &kGuessOrder[i];
    }
  }
  // A winner that does not ship gives nullptr, not the runner-up.
  if (chosen == nullptr || chosen->shipped < 0) return nullptr;
  return ShippedDef(static_cast<size_t>(chosen->shipped));
}

}  // namespace murvex::syntax::guess
