/*
 * Tokenises a text that is already complete, as nested lexing needs. LexText picks a stream lexer
 * or the table machine by the def's native kind and steps it until the text or the work budget
 * runs out. LexPieces joins scattered parts, has LexText tokenise them as one text and maps the
 * tokens back.
 */
#include "syntax/native.h"

#include <algorithm>
#include <cctype>

#include "syntax/machine.h"
#include "syntax/registry.h"

namespace murvex::syntax {

// Pygments' str.strip() for the ASCII white space that these lexers meet.
std::string_view Strip(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  // The last search finds at least the character at b: " ab " has b = 1 and last 2, so length 2.
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

bool LexPieces(const LexerDef* def, const char* text, const std::vector<Piece>& pieces,
               std::vector<Span>& out, size_t base, int depth, std::string& err) {
  std::string joined;
  for (const Piece& p : pieces) joined.append(text + p.start, p.len);
  std::vector<Span> spans;
  if (!LexText(def, nullptr, 0, joined.data(), joined.size(), spans, 0, depth + 1, err)) {
    return false;
  }
  size_t p = 0, piece_at = 0;  // pieces[p] starts at piece_at in joined
  for (const Span& s : spans) {
    size_t at = s.start;
    const size_t end = s.start + s.len;
    while (at < end) {
      while (p < pieces.size() && piece_at + pieces[p].len <= at) piece_at += pieces[p++].len;
      if (p == pieces.size()) break;
      // Pieces {0, 3} and {10, 4} with a token at 2-5 of the joined text give one byte at 2 and
      // two bytes at 10. p only moves forward, which relies on the spans being in order.
      const size_t take = std::min(end, piece_at + pieces[p].len) - at;
      out.push_back({s.type, base + pieces[p].start + (at - piece_at), take});
      at += take;
    }
  }
  return true;
}

const LexerDef* FindByAlias(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < kShippedLexerCount; ++i) {
    std::string_view aliases = kShippedSelectionText + kShippedSelection[i].aliases;
    while (!aliases.empty()) {
      const size_t nl = aliases.find('\n');
      if (aliases.substr(0, nl) == lower) return ShippedDef(i);
      // Each alias line must end in '\n': without one, nl + 1 would wrap to 0 and the loop would
      // not end.
      aliases.remove_prefix(nl + 1);
    }
  }
  return nullptr;
}

bool LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text, size_t len,
             std::vector<Span>& out, size_t base, int depth, std::string& err) {
  auto run = [&](StreamLexer& lexer) {
    lexer.SetSubject(text, len, true);
    const size_t first = out.size();
    for (;;) {
      if (Work().Exhausted()) {
        // Past the budget the rest of this text is plain text.
        const size_t done = out.size() > first ? out.back().start + out.back().len : base;
        // With base 100, len 50 and a last token ending at 120, this adds 30 bytes of Text from
        // 120.
        if (done < base + len) out.push_back({TokenType::Text, done, base + len - done});
        return true;
      }
      switch (lexer.Run(out, base)) {
        case StreamLexer::Step::kProgress:
          break;
        case StreamLexer::Step::kEnd:
        case StreamLexer::Step::kNeedMore:  // cannot happen on a complete subject
          return true;
        case StreamLexer::Step::kError:
          err = lexer.error();
          return false;
      }
    }
  };
  if (def->native == NativeKind::kJson || def->native == NativeKind::kDelegating ||
      def->native == NativeKind::kMakefile || def->native == NativeKind::kShellSession) {
    // The temporary lexer lives until run returns, by which time its error has been copied to err.
    return run(*NewStreamLexer(def, ops, count, depth));
  }
  // The table machine, the common case, without a heap allocation.
  Machine m(def, depth);
  m.PushStates(ops, count);
  return run(m);
}

}  // namespace murvex::syntax
