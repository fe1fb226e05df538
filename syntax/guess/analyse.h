// What the text heuristics of syntax/guess/ are written with: Python's
// regular expressions, string methods and Pygments' own helpers
// (shebang_matches, doctype_matches, looks_like_xml) over UTF-8 text, so
// that each heuristic reads as the Python function it carries.
//
// Text is UTF-8 as the highlighter holds it; where Python counts or slices
// characters, so do these (a character is a code point; an invalid byte
// counts as one). Not thread-safe, as the rest of the engine: patterns are
// compiled on first use.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvex::syntax::guess {

// Python's re flags.
inline constexpr uint32_t kIgnoreCase = 1;  // re.I
inline constexpr uint32_t kMultiline = 2;   // re.M
inline constexpr uint32_t kDotAll = 4;      // re.S
inline constexpr uint32_t kVerbose = 8;     // re.X

// A match: the span of the whole match and of each group, as byte offsets
// into the text searched; an unset group is (npos, npos).
struct Found {
  std::vector<std::pair<size_t, size_t>> groups;  // [0] is the whole match
  size_t start() const { return groups[0].first; }
  size_t end() const { return groups[0].second; }
  // Group i's text, empty when unset.
  std::string_view Group(std::string_view text, size_t i) const;
};

// One of Python's patterns, written for PCRE2 (the same syntax for what the
// heuristics use, but Python's \Z is PCRE2's \z), compiled with Unicode
// classes (\w, \d, \s and case as Python's str patterns have them; \s and
// \S are rewritten as Python's whitespace) on first use. A pattern that cannot be compiled matches
// nothing. A search that passes PCRE2's match limit counts as no match: on a text built to make a
// pattern backtrack without end, the heuristic gives up where Python
// would run for minutes.
class Pattern {
 public:
  explicit Pattern(std::string_view source, uint32_t flags = 0);
  ~Pattern();
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;

  // re.search(text): a match anywhere, from byte offset from on.
  bool Search(std::string_view text, size_t from = 0) const;
  std::optional<Found> SearchFound(std::string_view text, size_t from = 0) const;
  // re.match(text): a match that starts at the text's start.
  bool Match(std::string_view text) const;
  std::optional<Found> MatchFound(std::string_view text) const;
  // len(re.findall(text)): the non-overlapping matches, left to right (an
  // empty match moves on by one character).
  size_t CountAll(std::string_view text) const;

 private:
  // Compiles on first use; runs once; pcre2_match's result.
  int Exec(std::string_view text, size_t from, uint32_t options) const;
  std::optional<Found> Run(std::string_view text, size_t from, uint32_t options) const;

  static constexpr uint32_t kJitAfter = 4;  // uses before the pattern is JIT-compiled

  std::string source_;
  uint32_t flags_;
  mutable pcre2_code* code_ = nullptr;
  mutable pcre2_match_data* md_ = nullptr;
  mutable uint32_t uses_ = 0;
  mutable bool tried_ = false;
};

// Pygments' make_analysator of a heuristic's result: 0.0 for a false
// result, else the result within [0.0, 1.0]. A heuristic whose Python
// result is no number (a match object, None) or that raises gives 0.0, and
// its counterpart returns 0.0 for it.
inline double Score(double rv) {
  if (rv == 0.0) return 0.0;
  return rv < 0.0 ? 0.0 : rv > 1.0 ? 1.0 : rv;
}

// pygments.util.shebang_matches(text, regex): whether the first line is a
// "#!" line whose last word (split at "/", "\" and " ", words starting
// with "-" left out), lowered, matches '^' + regex + '(\.(exe|cmd|bat|bin))?$'
// case-insensitively. regex is pasted in as Python pastes it.
bool ShebangMatches(std::string_view text, std::string_view regex);
// pygments.util.doctype_matches: whether the text's first <!DOCTYPE ...>
// declaration names a type that regex matches at its start, case-insensitively.
bool DoctypeMatches(std::string_view text, std::string_view regex);
// doctype_matches(text, 'html').
bool HtmlDoctypeMatches(std::string_view text);
// pygments.util.looks_like_xml: an XML declaration at the start, a
// DOCTYPE anywhere, or an element with a closing tag in the first 1000
// characters.
bool LooksLikeXml(std::string_view text);

// The first n characters of text (text[:n]).
std::string_view Head(std::string_view text, size_t n);
// len(text), in characters.
size_t CharCount(std::string_view text);
// str.lower() for ASCII letters; other characters stay as they are.
std::string Lower(std::string_view text);
// str.strip(): Python's whitespace (str.isspace) removed from both ends.
std::string_view Strip(std::string_view text);
// str.split() with no argument: the words between runs of Python's whitespace.
std::vector<std::string_view> SplitWords(std::string_view text);
// str.splitlines(): the lines, each without its line end (\n, \r\n, \r,
// \v, \f, \x1c, \x1d, \x1e, U+0085, U+2028, U+2029); no empty line after a
// final line end.
std::vector<std::string_view> SplitLines(std::string_view text);
// text.split(sep) for a one-byte separator: every piece, empty ones too.
std::vector<std::string_view> Split(std::string_view text, char sep);
// sub in text (Python's `sub in text`).
inline bool Contains(std::string_view text, std::string_view sub) {
  return text.find(sub) != std::string_view::npos;
}
// text.count(sub) for a non-empty sub: non-overlapping occurrences.
size_t CountOf(std::string_view text, std::string_view sub);

}  // namespace murvex::syntax::guess
