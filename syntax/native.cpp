#include "syntax/native.h"

#include <algorithm>

#include "syntax/machine.h"
#include "syntax/registry.h"

namespace murvex::syntax {
namespace {

// A delegating lexer: the language lexer runs over the whole text; the text
// of its Other tokens, joined, is lexed by the root lexer, whose tokens are
// mapped back to where the pieces came from (split where a piece ends).
bool LexDelegating(const LexerDef* def, const char* text, size_t len, std::vector<Span>& out,
                   size_t base, int depth, std::string& err) {
  std::vector<Span> lang;
  const LexerDef* language = kShippedLexers[def->language_lexer].def;
  if (!LexText(language, nullptr, 0, text, len, lang, 0, depth + 1, err)) return false;
  std::string joined;
  struct Piece {
    size_t joined_start, orig_start, len;
  };
  std::vector<Piece> pieces;
  std::vector<Span> merged;
  for (const Span& s : lang) {
    if (s.type == TokenType::Other) {
      if (!pieces.empty() && pieces.back().orig_start + pieces.back().len == s.start) {
        pieces.back().len += s.len;
      } else {
        pieces.push_back({joined.size(), s.start, s.len});
      }
      joined.append(text + s.start, s.len);
    } else {
      merged.push_back(s);
    }
  }
  std::vector<Span> root;
  const LexerDef* root_def = kShippedLexers[def->root_lexer].def;
  if (!LexText(root_def, nullptr, 0, joined.data(), joined.size(), root, 0, depth + 1, err)) {
    return false;
  }
  size_t p = 0;
  for (const Span& s : root) {
    size_t at = s.start;
    const size_t end = s.start + s.len;
    while (at < end) {
      while (p < pieces.size() && pieces[p].joined_start + pieces[p].len <= at) ++p;
      if (p == pieces.size()) break;
      const Piece& piece = pieces[p];
      const size_t take = std::min(end, piece.joined_start + piece.len) - at;
      merged.push_back({s.type, piece.orig_start + (at - piece.joined_start), take});
      at += take;
    }
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Span& a, const Span& b) { return a.start < b.start; });
  for (Span& s : merged) s.start += base;
  out.insert(out.end(), merged.begin(), merged.end());
  return true;
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsJsonInteger(char c) { return c == '-' || (c >= '0' && c <= '9'); }
bool IsJsonFloat(char c) { return c == '.' || c == 'e' || c == 'E' || c == '+'; }
bool IsJsonConstant(char c) {
  return c == 't' || c == 'r' || c == 'u' || c == 'e' || c == 'f' || c == 'a' || c == 'l' ||
         c == 's' || c == 'n';
}
bool IsJsonHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsJsonPunctuation(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == ','; }

}  // namespace

void LexJson(const char* text, size_t len, std::vector<Span>& out, size_t base) {
  // A character-by-character state machine, as Pygments has it: strings
  // (and whitespace and comments after them) wait in a queue until the next
  // significant character tells a key (":" follows: NameTag) from a value.
  bool in_string = false, in_escape = false, in_whitespace = false, in_constant = false;
  bool in_number = false, in_float = false, in_punctuation = false;
  bool in_comment_single = false, in_comment_multiline = false;
  bool expect_opener = false, expect_closer = false;
  int in_unicode_escape = 0;
  size_t start = 0;
  std::vector<Span> queue;
  auto yield = [&](TokenType t, size_t s, size_t e) {
    if (e > s) out.push_back({t, base + s, e - s});
  };
  auto queue_or_yield = [&](TokenType t, size_t s, size_t e) {
    if (!queue.empty()) {
      if (e > s) queue.push_back({t, base + s, e - s});
    } else {
      yield(t, s, e);
    }
  };
  auto flush = [&]() {
    out.insert(out.end(), queue.begin(), queue.end());
    queue.clear();
  };
  size_t stop = 0;
  while (stop < len) {
    const char c = text[stop];
    const size_t clen = CharLength(text + stop, len - stop, true);
    bool evaluate = true;
    if (in_string) {
      if (in_unicode_escape) {
        if (IsJsonHex(c)) {
          if (--in_unicode_escape == 0) in_escape = false;
        } else {
          in_unicode_escape = 0;
          in_escape = false;
        }
      } else if (in_escape) {
        if (c == 'u') {
          in_unicode_escape = 4;
        } else {
          in_escape = false;
        }
      } else if (c == '\\') {
        in_escape = true;
      } else if (c == '"') {
        queue.push_back({TokenType::LiteralStringDouble, base + start, stop + 1 - start});
        in_string = in_escape = false;
        in_unicode_escape = 0;
      }
      evaluate = false;
    } else if (in_whitespace) {
      if (IsJsonSpace(c)) {
        evaluate = false;
      } else {
        queue_or_yield(TokenType::TextWhitespace, start, stop);
        in_whitespace = false;
      }
    } else if (in_constant) {
      if (IsJsonConstant(c)) {
        evaluate = false;
      } else {
        yield(TokenType::KeywordConstant, start, stop);
        in_constant = false;
      }
    } else if (in_number) {
      if (IsJsonInteger(c)) {
        evaluate = false;
      } else if (IsJsonFloat(c)) {
        in_float = true;
        evaluate = false;
      } else {
        yield(in_float ? TokenType::LiteralNumberFloat : TokenType::LiteralNumberInteger, start,
              stop);
        in_number = in_float = false;
      }
    } else if (in_punctuation) {
      if (IsJsonPunctuation(c)) {
        evaluate = false;
      } else {
        yield(TokenType::Punctuation, start, stop);
        in_punctuation = false;
      }
    } else if (in_comment_single) {
      if (c != '\n') {
        evaluate = false;
      } else {
        queue_or_yield(TokenType::CommentSingle, start, stop);
        in_comment_single = false;
      }
    } else if (in_comment_multiline) {
      if (c == '*') {
        expect_closer = true;
      } else if (expect_closer) {
        expect_closer = false;
        if (c == '/') {
          queue_or_yield(TokenType::CommentMultiline, start, stop + 1);
          in_comment_multiline = false;
        }
      }
      evaluate = false;
    } else if (expect_opener) {
      expect_opener = false;
      if (c == '/') {
        in_comment_single = true;
        evaluate = false;
      } else if (c == '*') {
        in_comment_multiline = true;
        evaluate = false;
      } else {
        flush();
        yield(TokenType::Error, start, stop);
      }
    }
    if (evaluate) {
      start = stop;
      if (c == '"') {
        in_string = true;
      } else if (IsJsonSpace(c)) {
        in_whitespace = true;
      } else if (c == 'f' || c == 'n' || c == 't') {
        flush();
        in_constant = true;
      } else if (IsJsonInteger(c)) {
        flush();
        in_number = true;
      } else if (c == ':') {
        for (Span& s : queue) {
          if (s.type == TokenType::LiteralStringDouble) s.type = TokenType::NameTag;
        }
        flush();
        in_punctuation = true;
      } else if (IsJsonPunctuation(c)) {
        flush();
        in_punctuation = true;
      } else if (c == '/') {
        expect_opener = true;
      } else {
        flush();
        yield(TokenType::Error, stop, stop + clen);
      }
    }
    stop += clen;
  }
  flush();
  TokenType rest = TokenType::None;
  if (in_string) {
    rest = TokenType::Error;
  } else if (in_float) {
    rest = TokenType::LiteralNumberFloat;
  } else if (in_number) {
    rest = TokenType::LiteralNumberInteger;
  } else if (in_constant) {
    rest = TokenType::KeywordConstant;
  } else if (in_whitespace) {
    rest = TokenType::TextWhitespace;
  } else if (in_punctuation) {
    rest = TokenType::Punctuation;
  } else if (in_comment_single) {
    rest = TokenType::CommentSingle;
  } else if (in_comment_multiline || expect_opener) {
    rest = TokenType::Error;
  }
  if (rest != TokenType::None) yield(rest, start, len);
}

bool NeedsWholeText(const LexerDef* def) {
  return def->native == NativeKind::kJson || def->native == NativeKind::kDelegating;
}

bool LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text, size_t len,
             std::vector<Span>& out, size_t base, int depth, std::string& err) {
  switch (def->native) {
    case NativeKind::kJson:
      LexJson(text, len, out, base);
      return true;
    case NativeKind::kDelegating:
      return LexDelegating(def, text, len, out, base, depth, err);
    default: {
      Machine m(def, depth);
      m.PushStates(ops, count);
      m.SetSubject(text, len, true);
      if (!m.RunAll(out, base)) {
        err = m.error();
        return false;
      }
      return true;
    }
  }
}

}  // namespace murvex::syntax
