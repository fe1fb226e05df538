// TADS 3's false conditionals, as Pygments' Tads3Lexer.get_tokens_unprocessed
// marks them: after a directive `#if 0` or `#if nil`, every token up to
// its `#elif`, `#else` or `#endif` is Comment, the directives (nested #if
// counted) staying Comment.Preproc. A directive is one token, its whole
// line; the tests follow Pygments' patterns on it, white space being spaces,
// escaped line feeds and comments.
#include <string_view>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
         u == '_';
}

// Where `$` holds: at the end, or before a line feed that ends the text.
bool AtEnd(std::string_view v, size_t i) { return i == v.size() || (i + 1 == v.size() && v[i] == '\n'); }

// Past one piece of the directives' white space at i, or i when none is there.
size_t OneSpace(std::string_view v, size_t i) {
  if (i >= v.size()) return i;
  const char c = v[i];
  if (c == '\\' && i + 1 < v.size() && v[i + 1] == '\n') return i + 2;
  if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') return i + 1;
  if (v.substr(i, 2) == "/*") {
    const size_t close = v.find("*/", i + 2);
    return close == std::string_view::npos ? i : close + 2;
  }
  if (v.substr(i, 2) == "//") {
    // //(?:[^\\\n]|\\+[\w\W])*$ : to a line feed not escaped, then the end.
    size_t j = i + 2;
    while (j < v.size() && v[j] != '\n') {
      if (v[j] == '\\') {
        while (j < v.size() && v[j] == '\\') ++j;
        if (j < v.size()) ++j;
      } else {
        ++j;
      }
    }
    return AtEnd(v, j) ? j : i;
  }
  return i;
}

size_t Spaces(std::string_view v, size_t i) {
  for (size_t j = OneSpace(v, i); j != i; j = OneSpace(v, i)) i = j;
  return i;
}

// The position after ^space*#space* in a directive, or npos.
size_t AfterHash(std::string_view v) {
  const size_t i = Spaces(v, 0);
  if (i >= v.size() || v[i] != '#') return std::string_view::npos;
  return Spaces(v, i + 1);
}

bool WordAt(std::string_view v, size_t i, std::string_view w) {
  return v.substr(i, w.size()) == w && (i + w.size() == v.size() || !IsWordByte(v[i + w.size()]));
}

// #if 0 or #if nil, alone on its line.
bool IsFalseIf(std::string_view v) {
  const size_t i = AfterHash(v);
  if (i == std::string_view::npos || v.substr(i, 2) != "if") return false;
  const size_t j = Spaces(v, i + 2);
  if (j == i + 2) return false;  // at least one space
  size_t k;
  if (v.substr(j, 1) == "0") {
    k = j + 1;
  } else if (v.substr(j, 3) == "nil") {
    k = j + 3;
  } else {
    return false;
  }
  return AtEnd(v, Spaces(v, k));
}

}  // namespace

void Machine::Tads3Conditionals(std::vector<Span>& out, size_t first, size_t base) {
  for (size_t i = first; i < out.size(); ++i) {
    Span& s = out[i];
    const std::string_view v(text_ + (s.start - base), s.len);
    if (tads3_false_level_ == 0) {
      if (s.type == TokenType::CommentPreproc && IsFalseIf(v)) tads3_false_level_ = 1;
      continue;
    }
    if (s.type != TokenType::CommentPreproc) {
      s.type = TokenType::Comment;
      continue;
    }
    const size_t at = AfterHash(v);
    if (at == std::string_view::npos) continue;
    if (tads3_false_level_ == 1 && (WordAt(v, at, "elif") || WordAt(v, at, "else"))) {
      tads3_false_level_ = 0;
    } else if (v.substr(at, 2) == "if") {
      ++tads3_false_level_;
    } else if (WordAt(v, at, "endif")) {
      --tads3_false_level_;
    }
  }
}

}  // namespace murvex::syntax
