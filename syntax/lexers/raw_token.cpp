#include "syntax/lexers/raw_token.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// n hex digits at s[i], as a value; false when there are fewer.
bool Hex(std::string_view s, size_t i, size_t n, uint32_t& value) {
  if (i + n > s.size()) return false;
  value = 0;
  for (size_t k = i; k < i + n; ++k) {
    if (!IsHex(s[k])) return false;
    const char c = s[k];
    value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return true;
}

// The end of the escape whose backslash is at s[i] in a string that is not
// raw, or npos when Python rejects it. An escape it does not know keeps
// its backslash (a warning, not an error).
size_t EscapeEnd(std::string_view s, size_t i) {
  if (i + 1 >= s.size()) return std::string_view::npos;
  const char e = s[i + 1];
  uint32_t v = 0;
  switch (e) {
    case 'x':
      return Hex(s, i + 2, 2, v) ? i + 4 : std::string_view::npos;
    case 'u':
      return Hex(s, i + 2, 4, v) ? i + 6 : std::string_view::npos;
    case 'U':
      return Hex(s, i + 2, 8, v) && v <= 0x10FFFF ? i + 10 : std::string_view::npos;
    case 'N': {
      if (i + 2 >= s.size() || s[i + 2] != '{') return std::string_view::npos;
      const size_t close = s.find('}', i + 3);
      return close == std::string_view::npos || close == i + 3 ? std::string_view::npos
                                                                 : close + 1;
    }
    default:
      if (e >= '0' && e <= '7') {
        size_t j = i + 2;
        while (j < s.size() && j < i + 4 && s[j] >= '0' && s[j] <= '7') ++j;
        return j;
      }
      return i + 2;
  }
}

// The end of the string literal at s[i] (its prefix included), or npos
// when there is none there or it is not a str.
size_t LiteralEnd(std::string_view s, size_t i) {
  bool raw = false;
  if (i < s.size() && (s[i] == 'u' || s[i] == 'U')) {
    ++i;
  } else if (i < s.size() && (s[i] == 'r' || s[i] == 'R')) {
    raw = true;
    ++i;
  }
  if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return std::string_view::npos;
  const char q = s[i];
  const bool triple = i + 2 < s.size() && s[i + 1] == q && s[i + 2] == q;
  i += triple ? 3 : 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\') {
      i = raw ? (i + 1 < s.size() ? i + 2 : std::string_view::npos) : EscapeEnd(s, i);
      if (i == std::string_view::npos) return i;
    } else if (c == q && (!triple || (i + 2 < s.size() && s[i + 1] == q && s[i + 2] == q))) {
      return i + (triple ? 3 : 1);
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

// Whether value is what Python's ast.literal_eval takes as a str: string
// literals one after another, with spaces between them, and perhaps a
// comment after them.
bool IsStrLiteral(std::string_view value) {
  if (value.find('\0') != std::string_view::npos) return false;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\f'; };
  size_t i = 0;
  bool any = false;
  for (;;) {
    while (i < value.size() && blank(value[i])) ++i;
    if (i == value.size() || (any && value[i] == '#')) return any;
    i = LiteralEnd(value, i);
    if (i == std::string_view::npos) return false;
    any = true;
  }
}

bool IsPythonSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

class RawToken final : public WindowLexer {
 public:
  void Rebase(size_t n) override {
    pos_ -= n;
    scanned_ = std::max(scanned_, n) - n;
  }

  Result<Step> Run(std::vector<Span>& out, size_t base) override {
    if (pos_ >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
    if (text_[pos_] == '\n' && !long_) {
      // A run of blank lines: Error between lines, Text where Pygments
      // drops it (at the start and at the end of the file).
      size_t end = pos_;
      while (end < len_ && text_[end] == '\n') ++end;
      const bool open = end == len_ && !complete_;
      if (open && end - pos_ < kMaxLookAhead) return Step::kNeedMore;
      const bool dropped = at_start_ || (end == len_ && complete_);
      Emit(out, base, dropped ? TokenType::Text : TokenType::Error, end);
      return Step::kProgress;
    }
    const size_t from = std::max(scanned_, pos_);
    const void* nl = memchr(text_ + from, '\n', len_ - from);
    scanned_ = len_;
    if (nl == nullptr && !complete_) {
      if (!long_ && len_ - pos_ < kMaxLookAhead) return Step::kNeedMore;
      // Too long to be read whole: Error up to its line feed.
      long_ = true;
      Emit(out, base, TokenType::Error, len_);
      return Step::kProgress;
    }
    const size_t line_end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_) : len_;
    const TokenType type =
        long_ ? TokenType::Error : RawTokenLineType(std::string_view(text_ + pos_, line_end - pos_));
    long_ = false;
    at_start_ = false;
    Emit(out, base, type, nl ? line_end + 1 : len_);
    return Step::kProgress;
  }

 private:
  void Emit(std::vector<Span>& out, size_t base, TokenType type, size_t end) {
    out.push_back({type, base + pos_, end - pos_});
    Work().spent += end - pos_;
    pos_ = scanned_ = end;
  }

  size_t scanned_ = 0;     // no line feed in [pos_, scanned_)
  bool at_start_ = true;   // only blank lines so far
  bool long_ = false;      // inside a line too long to read whole
};

}  // namespace

TokenType RawTokenLineType(std::string_view line) {
  while (!line.empty() && IsPythonSpace(line.back())) line.remove_suffix(1);
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return TokenType::Error;
  const std::string_view name = line.substr(0, tab);
  std::string_view value = line.substr(tab + 1);
  // The first element names nothing; the others must be capitalised.
  std::string dotted = "Token";
  for (size_t dot = name.find('.'); dot != std::string_view::npos;) {
    const size_t next = name.find('.', dot + 1);
    const std::string_view part =
        name.substr(dot + 1, next == std::string_view::npos ? std::string_view::npos
                                                            : next - dot - 1);
    if (part.empty() || part[0] < 'A' || part[0] > 'Z') return TokenType::Error;
    dotted += '.';
    dotted += part;
    dot = next;
  }
  if (!IsStrLiteral(value)) return TokenType::Error;
  TokenType type = TokenType::None;
  if (!TokenTypeFromName(dotted, type)) type = TokenType::None;
  return type;
}

std::unique_ptr<StreamLexer> NewRawTokenLexer() { return std::make_unique<RawToken>(); }

}  // namespace murvex::syntax
