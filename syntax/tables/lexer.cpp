#include "syntax/lexer.h"

#include <array>
#include <climits>
#include <string>

#include "syntax/engine/lexer_def.h"
#include "syntax/gen/fast_data.h"
#include "syntax/tables/registry.h"
#include "syntax/tables/shipped.h"
#include "syntax/token.h"

namespace murvex::syntax {
namespace {

// The fallback lexer's tables: "root" with ".+" and "\n", both Text, each
// with its run of ASCII characters (anything but a line feed; a line feed),
// laid out as the generator lays out a shipped lexer's.
constexpr AsciiMap AsciiMapOf(bool line_feed, bool others) {
  AsciiMap m{};
  for (unsigned c = 0; c < 128; ++c) {
    if (c == '\n' ? line_feed : others)
      m.bits[c / 8] = static_cast<uint8_t>(m.bits[c / 8] | 1u << (c % 8));
  }
  return m;
}
constexpr std::string_view kFallbackRoot = "root", kFallbackLine = ".+", kFallbackLineFeed = "\n";
constexpr auto kFallbackLineRun = Bytes(FastRun{AsciiMapOf(false, true), AsciiMapOf(false, true)});
constexpr auto kFallbackLineFeedRun =
    Bytes(FastRun{AsciiMapOf(true, false), AsciiMapOf(false, false)});
// Offsets into the strings, in the order of the parts.
constexpr uint32_t kLineAt = kFallbackRoot.size();
constexpr uint32_t kLineFeedAt = kLineAt + kFallbackLine.size();
constexpr uint32_t kLineRunAt = kLineFeedAt + kFallbackLineFeed.size();
constexpr uint32_t kLineFeedRunAt = kLineRunAt + sizeof(FastRun);
constexpr auto kFallbackStrings = [] {
  std::array<char, kLineFeedRunAt + sizeof(FastRun) + 1> s{};  // and a '\0'
  size_t at = 0;
  for (std::string_view part :
       {kFallbackRoot, kFallbackLine, kFallbackLineFeed,
        std::string_view(kFallbackLineRun.data(), kFallbackLineRun.size()),
        std::string_view(kFallbackLineFeedRun.data(), kFallbackLineFeedRun.size())}) {
    for (char c : part) s[at++] = c;
  }
  return s;
}();
constexpr StateDef kFallbackStates[] = {{0, kFallbackRoot.size(), 2, 0}};
constexpr RuleDef kFallbackRules[] = {
    {kLineAt, kFallbackLine.size(), 0, 0, 0, 0, kLineRunAt, sizeof(FastRun), FastKind::kRun},
    {kLineFeedAt, kFallbackLineFeed.size(), 0, 0, 0, 0, kLineFeedRunAt, sizeof(FastRun),
     FastKind::kRun}};
constexpr ActionDef kFallbackActions[] = {
    {ActionKind::kToken, static_cast<int32_t>(TokenType::Text), 0, 0, 0}};
constexpr int16_t kFallbackOps[] = {0};
constexpr LexerDef kFallbackDef = {kFallbackStrings.data(),
                                   "fallback",
                                   "*\n",
                                   "",
                                   "",
                                   0,
                                   LexerKind::kTable,
                                   false,
                                   -1,
                                   kFallbackStates,
                                   1,
                                   0,
                                   0,
                                   kFallbackRules,
                                   kFallbackActions,
                                   kFallbackOps,
                                   nullptr,
                                   0,
                                   -1,
                                   -1};
constexpr Lexer kFallback{&kFallbackDef};

constexpr std::array<std::string_view, 13> kSuffixes = {
    "~",        ".bak",     ".old",    ".orig",    ".dpkg-dist", ".dpkg-old", ".ucf-dist",
    ".ucf-new", ".ucf-old", ".rpmnew", ".rpmorig", ".rpmsave",   ".in"};

// The i-th line of a text of lines each ended by '\n'.
std::string_view Line(const char* lines, size_t i) {
  std::string_view rest(lines);
  for (;;) {
    const size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) return {};
    if (i == 0) return rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    --i;
  }
}

size_t LineCount(const char* lines) {
  size_t n = 0;
  for (const char* p = lines; *p; ++p) n += *p == '\n';
  return n;
}

// Matches a bracket expression starting after '[' at g[gi]; sets gi past
// its ']' and returns whether c is in it. Returns false with ok = false for
// an unterminated bracket, which then stands for a literal '['.
bool MatchBracket(std::string_view g, size_t& gi, unsigned char c, bool& ok) {
  size_t i = gi;
  bool negate = false;
  if (i < g.size() && (g[i] == '!' || g[i] == '^')) {
    negate = true;
    ++i;
  }
  bool in = false;
  bool first = true;
  while (i < g.size() && (first || g[i] != ']')) {
    first = false;
    unsigned char lo = static_cast<unsigned char>(g[i]);
    if (lo == '\\' && i + 1 < g.size()) lo = static_cast<unsigned char>(g[++i]);
    ++i;
    unsigned char hi = lo;
    if (i + 1 < g.size() && g[i] == '-' && g[i + 1] != ']') {
      hi = static_cast<unsigned char>(g[i + 1]);
      if (hi == '\\' && i + 2 < g.size()) {
        hi = static_cast<unsigned char>(g[i + 2]);
        ++i;
      }
      i += 2;
    }
    if (lo <= c && c <= hi) in = true;
  }
  if (i >= g.size()) {
    ok = false;
    return false;
  }
  ok = true;
  gi = i + 1;
  return in != negate;
}

}  // namespace

bool GlobMatch(std::string_view g, std::string_view s) {
  // Iterative matching with one saved star: linear in practice, and never
  // recursive, whatever the pattern.
  // A pattern that ends in a character standing for itself matches only a
  // name that ends in it: most patterns do ("*.py"), and most names differ
  // there.
  if (!g.empty() && g.back() != '*' && g.back() != '?' && g.back() != ']' &&
      (s.empty() || s.back() != g.back())) {
    return false;
  }
  // Most patterns are "*" and a plain suffix: a comparison.
  if (!g.empty() && g[0] == '*' && g.find_first_of("*?[\\", 1) == std::string_view::npos) {
    return s.ends_with(g.substr(1));
  }
  size_t gi = 0, si = 0;
  size_t star_g = std::string_view::npos, star_s = 0;
  while (si < s.size()) {
    if (gi < g.size()) {
      const char gc = g[gi];
      if (gc == '*') {
        star_g = ++gi;
        star_s = si;
        continue;
      }
      if (gc == '?') {
        ++gi;
        ++si;
        continue;
      }
      if (gc == '[') {
        size_t next = gi + 1;
        bool ok = true;
        const bool in = MatchBracket(g, next, static_cast<unsigned char>(s[si]), ok);
        if (ok) {
          if (in) {
            gi = next;
            ++si;
            continue;
          }
        } else if (s[si] == '[') {
          ++gi;
          ++si;
          continue;
        }
      } else {
        char lit = gc;
        size_t adv = 1;
        if (gc == '\\' && gi + 1 < g.size()) {
          lit = g[gi + 1];
          adv = 2;
        }
        if (lit == s[si]) {
          gi += adv;
          ++si;
          continue;
        }
      }
    }
    if (star_g == std::string_view::npos) return false;
    gi = star_g;
    si = ++star_s;
  }
  while (gi < g.size() && g[gi] == '*') ++gi;
  return gi == g.size();
}

namespace {

// What selection reads of one lexer.
struct Patterns {
  const char* filenames;
  const char* alias_filenames;
  int32_t priority;
};

// The index of the candidates' winner for one pass over the patterns of
// count lexers (alias or not), or -1. A lexer counts once for each of its
// matching patterns; that cannot change the winner, which is the first
// registered of the highest priority, so no list is kept.
//
// A pattern with a suffix appended matches the base name exactly when the
// name ends with the suffix and the pattern matches the rest (the suffixes
// hold no pattern characters), so the suffixes are taken off the name once
// instead of being added to every pattern.
template <typename PatternsOf>
ptrdiff_t BestCandidate(size_t count, PatternsOf patterns_of, std::string_view base, bool alias) {
  std::array<std::string_view, kSuffixes.size()> stripped;
  size_t n_stripped = 0;
  for (std::string_view suffix : kSuffixes) {
    if (base.size() > suffix.size() && base.ends_with(suffix)) {
      stripped[n_stripped++] = base.substr(0, base.size() - suffix.size());
    }
  }
  ptrdiff_t best = -1;
  int best_priority = INT_MIN;
  for (size_t i = 0; i < count; ++i) {
    const Patterns p = patterns_of(i);
    const int priority = p.priority == 0 ? 1 : p.priority;
    if (priority <= best_priority) continue;  // it could not win
    std::string_view lines = alias ? p.alias_filenames : p.filenames;
    bool matched = false;
    while (!matched && !lines.empty()) {
      const size_t nl = lines.find('\n');
      const std::string_view glob = lines.substr(0, nl);
      lines.remove_prefix(nl == std::string_view::npos ? lines.size() : nl + 1);
      matched = GlobMatch(glob, base);
      for (size_t i = 0; !matched && i < n_stripped; ++i) matched = GlobMatch(glob, stripped[i]);
    }
    if (matched) {
      best = static_cast<ptrdiff_t>(i);
      best_priority = priority;
    }
  }
  return best;
}

// The part after the last "/", trailing slashes removed first.
std::string_view BaseName(std::string_view file_path) {
  while (file_path.size() > 1 && file_path.back() == '/') file_path.remove_suffix(1);
  const size_t slash = file_path.rfind('/');
  const std::string_view base = slash == std::string_view::npos || file_path.size() == 1
                                    ? file_path
                                    : file_path.substr(slash + 1);
  return base;
}

// The index of the chosen lexer among count, or -1 for the fallback.
template <typename PatternsOf>
ptrdiff_t Select(size_t count, PatternsOf patterns_of, std::string_view file_path) {
  const std::string_view base = BaseName(file_path);
  const ptrdiff_t i = BestCandidate(count, patterns_of, base, false);
  return i >= 0 ? i : BestCandidate(count, patterns_of, base, true);
}

}  // namespace

const Lexer& SelectLexer(std::string_view file_path) {
  const ptrdiff_t i = Select(
      kShippedLexerCount,
      [](size_t i) {
        const LexerSelection& s = kShippedSelection[i];
        return Patterns{kShippedSelectionText + s.filenames,
                        kShippedSelectionText + s.alias_filenames, s.priority};
      },
      file_path);
  return i < 0 ? kFallback : ShippedLexer(static_cast<size_t>(i));
}

const Lexer& SelectLexerIn(std::span<const Lexer> lexers, std::string_view file_path) {
  const ptrdiff_t i = Select(
      lexers.size(),
      [&](size_t i) {
        const LexerDef* d = lexers[i].def;
        return Patterns{d->filenames, d->alias_filenames, d->priority};
      },
      file_path);
  return i < 0 ? kFallback : lexers[static_cast<size_t>(i)];
}

const Lexer& FallbackLexer() { return kFallback; }

std::span<const Lexer> ShippedLexers() {
  for (size_t i = 0; i < kShippedLexerCount; ++i) ShippedLexer(i);
  return {&ShippedLexer(0), kShippedLexerCount};
}

std::string_view LexerName(const Lexer& lexer) { return lexer.def->name; }

size_t LexerPatternCount(const Lexer& lexer, bool alias) {
  return LineCount(alias ? lexer.def->alias_filenames : lexer.def->filenames);
}

std::string_view LexerPattern(const Lexer& lexer, bool alias, size_t i) {
  return Line(alias ? lexer.def->alias_filenames : lexer.def->filenames, i);
}

int LexerPriority(const Lexer& lexer) { return lexer.def->priority; }

size_t LexerStateCount(const Lexer& lexer) { return lexer.def->states_count; }

std::string_view LexerStateName(const Lexer& lexer, size_t i) {
  const StateDef& s = lexer.def->states[i];
  return {lexer.def->strings + s.name, s.name_len};
}

}  // namespace murvex::syntax
