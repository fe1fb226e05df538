/*
 * Runs Python-style regular expressions through PCRE2 and does string work by UTF-8 character, to
 * tell for instance whether a text opens with a given shebang or resembles XML. A search goes
 * through Exec, which compiles the pattern at its first use and leaves the offsets in match data
 * that the pattern owns; Run copies them out before another search overwrites them. The string
 * helpers walk a text with CharAt and CodePoint, so an invalid byte is stepped over and does not
 * stop them. Views that are returned point into the caller's text, which has to outlive them.
 */
#include "syntax/guess/analyse.h"

#include <algorithm>

namespace murvex::syntax::guess {
namespace {

// Enough for every heuristic on any real text; a pattern that needs more
// on one search is backtracking without end.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;

// One context, built on the first call and kept for the life of the process, serves the searches
// of all patterns.
pcre2_match_context* Limits() {
  static pcre2_match_context* context = [] {
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(c, kMatchLimit);
    pcre2_set_depth_limit(c, kDepthLimit);
    return c;
  }();
  return context;
}

// The length of the character at text[at]: 1 for ASCII and for a byte
// that starts no valid sequence.
size_t CharAt(std::string_view text, size_t at) {
  const auto b = static_cast<unsigned char>(text[at]);
  const size_t n = b < 0x80 ? 1 : b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
  // A sequence cut off by the end of the text counts byte by byte, which also keeps the loop below
  // from reading past the end.
  if (n == 1 || at + n > text.size()) return 1;
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// The code point at text[at], of n = CharAt(text, at) bytes; U+FFFD for a
// byte that starts no valid sequence.
char32_t CodePoint(std::string_view text, size_t at, size_t n) {
  const auto b = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[at + i]));
  };
  switch (n) {
    case 2:
      // The lead byte gives the high bits and each continuation byte six more: C3 A9 is 3 << 6 |
      // 0x29, which is U+00E9.
      return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    case 4:
      return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    default:
      // A lone byte 0x85 or 0xA0 becomes U+FFFD here, so it is not mistaken for the whitespace
      // characters U+0085 and U+00A0.
      return b(0) < 0x80 ? b(0) : 0xFFFD;
  }
}

// The same set as kPySpaces below; the two have to change together, or patterns and string helpers
// would disagree on what a space is.
bool IsPySpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Narrower than IsPySpace: 0x1F, the tab and the space are whitespace but end no line.
bool IsLineEnd(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) ||
         c == 0x85 || c == 0x2028 || c == 0x2029;
}

// The length of the whitespace character that ends at text[end), or 0.
size_t SpaceBefore(std::string_view text, size_t end) {
  // end must be above 0. The walk goes back over at most three continuation bytes: for E3 80 80
  // (U+3000) it stops at E3, CharAt confirms the three bytes, and the result is 3.
  size_t at = end - 1;
  while (at > 0 && end - at < 4 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  // A continuation byte that no lead byte before it takes is a character
  // of its own.
  if (CharAt(text, at) != end - at) at = end - 1;
  return IsPySpace(CodePoint(text, at, end - at)) ? end - at : 0;
}

// Group 1 is the type name, with the keyword and quoted identifier after it when both are there.
// The search is case-sensitive, so DOCTYPE has to be in capitals.
const Pattern& DoctypeLookup() {
  static const Pattern p(R"(
    <!DOCTYPE\s+(
     [a-zA-Z_][a-zA-Z0-9]*
     (?: \s+      # optional in HTML5
     [a-zA-Z_][a-zA-Z0-9]*\s+
     "[^"]*")?
     )
     [^>]*>
)",
                         kDotAll | kMultiline | kVerbose);
  return p;
}

// Python's whitespace (str.isspace), as the members of a PCRE2 class.
constexpr std::string_view kPySpaces =
    R"(\t-\r\x1c-\x20\x85\xa0\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})";

// source with \s and \S as Python's str patterns mean them: PCRE2's leave
// out \x1c-\x1f and take U+180E. (\S within a class stays PCRE2's.)
std::string PythonSpaces(std::string_view source) {
  std::string out;
  bool in_class = false;
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\' && i + 1 < source.size()) {
      // An escape is consumed as a pair, so that an escaped bracket does not change in_class and
      // the s after an escaped backslash is not rewritten.
      const char e = source[++i];
      if (e == 's' && in_class) {
        // Inside a class only the members are added, since brackets of their own would close the
        // class early.
        out.append(kPySpaces);
      } else if (e == 's' || (e == 'S' && !in_class)) {
        out.append(e == 's' ? "[" : "[^").append(kPySpaces).append("]");
      } else {
        out += c;
        out += e;
      }
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      out += c;
      // A ']' first in the class (after a '^') is one of its members.
      if (i + 1 < source.size() && source[i + 1] == '^') out += source[++i];
      if (i + 1 < source.size() && source[i + 1] == ']') out += source[++i];
      continue;
    }
    if (in_class && c == ']') in_class = false;
    out += c;
  }
  return out;
}

}  // namespace

std::string_view Found::Group(std::string_view text, size_t i) const {
  if (i >= groups.size() || groups[i].first == std::string_view::npos) return {};
  return text.substr(groups[i].first, groups[i].second - groups[i].first);
}

// Only stores the source, so a pattern that is never searched with costs no compilation.
Pattern::Pattern(std::string_view source, uint32_t flags) : source_(source), flags_(flags) {}

Pattern::~Pattern() {
  if (md_ != nullptr) pcre2_match_data_free(md_);
  if (code_ != nullptr) pcre2_code_free(code_);
}

int Pattern::Exec(std::string_view text, size_t from, uint32_t options) const {
  if (!tried_) {
    // Set before compiling, so that a pattern that fails to compile is not tried again at each
    // search.
    tried_ = true;
    // With invalid UTF allowed, a stray byte in the text matches nothing itself but does not make
    // the whole search fail.
    uint32_t o = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (flags_ & kIgnoreCase) o |= PCRE2_CASELESS;
    if (flags_ & kMultiline) o |= PCRE2_MULTILINE;
    if (flags_ & kDotAll) o |= PCRE2_DOTALL;
    if (flags_ & kVerbose) o |= PCRE2_EXTENDED;
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::string source = PythonSpaces(source_);
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), o, &error,
                          &offset, nullptr);
    // Sized from the pattern's own groups, so the offsets of a match have room and pcre2_match
    // does not return 0, which callers would take for no match.
    if (code_ != nullptr) md_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  // from may equal the text's size: an empty match can still be found there.
  if (code_ == nullptr || md_ == nullptr || from > text.size()) return PCRE2_ERROR_NOMATCH;
  // A pattern of every guess is worth compiling to machine code; one that
  // only a rare text reaches is not.
  if (++uses_ == kJitAfter) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  int rc = pcre2_match(code_, subject, text.size(), from, options, md_, Limits());
  // The machine code's stack is small; the interpreter's grows on the heap.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    rc = pcre2_match(code_, subject, text.size(), from, options | PCRE2_NO_JIT, md_, Limits());
  }
  return rc;
}

std::optional<Found> Pattern::Run(std::string_view text, size_t from, uint32_t options) const {
  // Negative results cover both no match and an error such as a limit reached; the two look the
  // same to the caller.
  if (Exec(text, from, options) <= 0) return std::nullopt;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_);
  const uint32_t set = pcre2_get_ovector_count(md_);
  uint32_t groups = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &groups);
  std::optional<Found> found(std::in_place);
  // Each group of the pattern gets an entry, set or not, so that an index in groups is the group's
  // number in the pattern.
  for (uint32_t i = 0; i <= groups; ++i) {
    if (i < set && ov[2 * i] != PCRE2_UNSET) {
      found->groups.emplace_back(ov[2 * i], ov[2 * i + 1]);
    } else {
      found->groups.emplace_back(std::string_view::npos, std::string_view::npos);
    }
  }
  return found;
}

bool Pattern::Search(std::string_view text, size_t from) const { return Exec(text, from, 0) > 0; }

std::optional<Found> Pattern::SearchFound(std::string_view text, size_t from) const {
  return Run(text, from, 0);
}

// Anchored by option and not by a leading ^, which under kMultiline would also match after a line
// feed.
bool Pattern::Match(std::string_view text) const { return Exec(text, 0, PCRE2_ANCHORED) > 0; }

std::optional<Found> Pattern::MatchFound(std::string_view text) const {
  return Run(text, 0, PCRE2_ANCHORED);
}

size_t Pattern::CountAll(std::string_view text) const {
  size_t count = 0;
  // The end of the text is searched too. With a* on "baa" the matches are the empty one at 0, "aa"
  // at 1 and the empty one at 3: a count of 3.
  for (size_t at = 0; at <= text.size();) {
    std::optional<Found> f = Run(text, at, 0);
    if (!f) break;
    ++count;
    if (f->end() > f->start()) {
      at = f->end();
    } else if (f->end() < text.size()) {
      // Steps over a whole character after an empty match; staying put would find the same match
      // for ever.
      at = f->end() + CharAt(text, f->end());
    } else {
      break;
    }
  }
  return count;
}

bool ShebangMatches(std::string_view text, std::string_view regex) {
  const size_t nl = text.find('\n');
  // The lowered copy has a name because rest and found are views into it.
  const std::string first = Lower(nl == std::string_view::npos ? text : text.substr(0, nl));
  if (!first.starts_with("#!")) return false;
  const std::string_view rest = Strip(std::string_view(first).substr(2));
  std::string_view found;
  size_t start = 0;
  // i runs one past the last byte, so that the end closes the last word. "#!/usr/bin/env python3
  // -u" gives usr, bin, env and python3, and skips -u; found ends as python3.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i == rest.size() || rest[i] == '/' || rest[i] == '\\' || rest[i] == ' ') {
      const std::string_view word = rest.substr(start, i - start);
      if (!word.empty() && word[0] != '-') found = word;
      start = i + 1;
    }
  }
  if (found.empty()) return false;
  // regex gets no group around it, so an alternation needs its own: in a|b the ^ would bind to a
  // alone, and the suffix and $ to b alone.
  std::string source = "^";
  source.append(regex).append(R"((\.(exe|cmd|bat|bin))?$)");
  const Pattern p(source, kIgnoreCase);
  return p.Search(found);
}

bool DoctypeMatches(std::string_view text, std::string_view regex) {
  const std::optional<Found> m = DoctypeLookup().SearchFound(text);
  if (!m) return false;
  const Pattern p(regex, kIgnoreCase);
  // Only the start has to match, so "html" also accepts a group that goes on with PUBLIC and an
  // identifier.
  return p.Match(Strip(m->Group(text, 1)));
}

bool HtmlDoctypeMatches(std::string_view text) { return DoctypeMatches(text, "html"); }

bool LooksLikeXml(std::string_view text) {
  static const Pattern decl(R"(\s*<\?xml[^>]*\?>)", kIgnoreCase);
  static const Pattern tag(R"(<(.+?)(\s.*?)?>.*?</.+?>)", kIgnoreCase | kDotAll | kMultiline);
  // A dozen heuristics ask this of the same text: the answer for the last
  // text is kept, as Pygments keeps it.
  static std::string last;
  static bool last_answer = false;
  static bool asked = false;
  if (asked && text == last) return last_answer;
  // The element search, whose lazy parts can rescan a lot of text, comes last and sees only the
  // first 1000 characters.
  last_answer = decl.Match(text) || DoctypeLookup().Search(text) || tag.Search(Head(text, 1000));
  // Kept as a copy, since the view may not outlive this call.
  last.assign(text);
  asked = true;
  return last_answer;
}

std::string_view Head(std::string_view text, size_t n) {
  size_t at = 0;
  for (size_t k = 0; k < n && at < text.size(); ++k) at += CharAt(text, at);
  return text.substr(0, at);
}

size_t CharCount(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); at += CharAt(text, at)) ++count;
  return count;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes above 0x7F are left alone, so the length and the UTF-8 sequences stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Strip(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t n = CharAt(text, start);
    if (!IsPySpace(CodePoint(text, start, n))) break;
    start += n;
  }
  size_t end = text.size();
  // end > start meets SpaceBefore's need for a byte before end; a text of whitespace alone leaves
  // an empty view.
  while (end > start) {
    const size_t n = SpaceBefore(text, end);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(start, end - start);
}

std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  // npos means that no word is open, so a run of spaces adds no empty words.
  size_t start = std::string_view::npos;
  for (size_t at = 0; at < text.size();) {
    const size_t n = CharAt(text, at);
    if (IsPySpace(CodePoint(text, at, n))) {
      if (start != std::string_view::npos) words.push_back(text.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
    at += n;
  }
  if (start != std::string_view::npos) words.push_back(text.substr(start));
  return words;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t n = CharAt(text, at);
    if (IsLineEnd(CodePoint(text, at, n))) {
      lines.push_back(text.substr(start, at - start));
      // A \r\n pair is one line end; taken singly it would add an empty line.
      at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : n;
      start = at;
    } else {
      at += n;
    }
  }
  // "a\n\nb\n" gives "a", "" and "b": after the last line feed start equals the size, and nothing
  // is added.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at; (at = text.find(sep, start)) != std::string_view::npos; start = at + 1) {
    pieces.push_back(text.substr(start, at - start));
  }
  // Added even when empty: "a,,b," gives "a", "", "b" and "", and an empty text gives one empty
  // piece.
  pieces.push_back(text.substr(start));
  return pieces;
}

size_t CountOf(std::string_view text, std::string_view sub) {
  size_t count = 0;
  // Moving on by the length of sub makes "aa" count twice in "aaaa"; with an empty sub the
  // position would never move.
  for (size_t at = 0; (at = text.find(sub, at)) != std::string_view::npos; at += sub.size())
    ++count;
  return count;
}

}  // namespace murvex::syntax::guess
