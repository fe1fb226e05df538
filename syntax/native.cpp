#include "syntax/native.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "syntax/machine.h"
#include "syntax/registry.h"
#include "syntax/runtime.h"

namespace murvex::syntax {
namespace {

// A delegating lexer: the language lexer runs over the whole text; the text
// of its Other tokens, joined, is lexed by the root lexer.
bool LexDelegating(const LexerDef* def, const char* text, size_t len, std::vector<Span>& out,
                   size_t base, int depth, std::string& err) {
  std::vector<Span> lang;
  const LexerDef* language = ShippedDef(def->language_lexer);
  if (!LexText(language, nullptr, 0, text, len, lang, 0, depth + 1, err)) return false;
  std::vector<Piece> pieces;
  std::vector<Span> merged;
  for (const Span& s : lang) {
    if (s.type == TokenType::Other) {
      if (!pieces.empty() && pieces.back().start + pieces.back().len == s.start) {
        pieces.back().len += s.len;
      } else {
        pieces.push_back({s.start, s.len});
      }
    } else {
      merged.push_back(s);
    }
  }
  if (!LexPieces(ShippedDef(def->root_lexer), text, pieces, merged, 0, depth, err)) {
    return false;
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Span& a, const Span& b) { return a.start < b.start; });
  for (Span& s : merged) s.start += base;
  out.insert(out.end(), merged.begin(), merged.end());
  return true;
}

// True when re matches at the start of line.
bool MatchesAtStart(pcre2_code* re, std::string_view line, pcre2_match_data* md) {
  // Only valid UTF-8 reaches PCRE2: the line up to its first invalid byte.
  size_t valid = 0;
  while (valid < line.size()) {
    const size_t n = CharLength(line.data() + valid, line.size() - valid, true);
    if (n == 1 && static_cast<unsigned char>(line[valid]) >= 0x80) break;
    valid += n;
  }
  line = line.substr(0, valid);
  return pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0,
                     PCRE2_NO_UTF_CHECK, md, MatchContext()) >= 0;
}

// Make: directive lines (and the lines that a backslash continues) are
// CommentPreproc, comment lines Comment, each whole; the other lines,
// joined, are lexed by the base Makefile lexer.
bool LexMakefile(const LexerDef* def, const char* text, size_t len, std::vector<Span>& out,
                 size_t base, int depth, std::string& err) {
  static pcre2_code* special =
      CompilePattern(
          "^(?:\\.\\s*(include|undef|error|warning|if|else|elif|endif|for|"
          "endfor)|\\s*(ifeq|ifneq|ifdef|ifndef|else|endif|-?include|define|"
          "endef|:|vpath)|\\s*(if|else|endif))(?=\\s)",
          0)
          .value();
  static pcre2_code* comment = CompilePattern("^\\s*@?#", 0).value();
  pcre2_match_data* md = pcre2_match_data_create(8, nullptr);
  std::vector<Span> merged;
  std::vector<Piece> pieces;
  bool continued = false;
  for (size_t at = 0; at < len;) {
    const char* nl = static_cast<const char*>(memchr(text + at, '\n', len - at));
    const size_t end = nl ? static_cast<size_t>(nl - text) + 1 : len;
    const std::string_view line(text + at, end - at);
    if (continued || MatchesAtStart(special, line, md)) {
      merged.push_back({TokenType::CommentPreproc, at, line.size()});
      continued = Strip(line).ends_with('\\');
    } else if (MatchesAtStart(comment, line, md)) {
      merged.push_back({TokenType::Comment, at, line.size()});
    } else if (!pieces.empty() && pieces.back().start + pieces.back().len == at) {
      pieces.back().len += line.size();
    } else {
      pieces.push_back({at, line.size()});
    }
    at = end;
  }
  pcre2_match_data_free(md);
  if (!LexPieces(ShippedDef(def->root_lexer), text, pieces, merged, 0, depth, err)) {
    return false;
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

// A shell session: a line that starts with the prompt (after an optional
// virtualenv prefix) gives the prompt as GenericPrompt and its command, with
// the lines that a backslash continues, to the shell's lexer; other lines
// are GenericOutput. The commands of consecutive prompt lines are lexed as
// one text.
bool LexShellSession(const LexerDef* def, const char* text, size_t len, std::vector<Span>& out,
                     size_t base, int depth, std::string& err) {
  LexerRuntime& rt = LexerRuntime::For(def);
  Result<const std::vector<pcre2_code*>*> ps1 = rt.State(0);
  Result<const std::vector<pcre2_code*>*> venv = rt.State(1);
  if (!ps1.ok() || !venv.ok()) {
    err = (ps1.ok() ? venv : ps1).message();
    return false;
  }
  const std::string_view ps2(def->strings + def->states[2].name, def->states[2].name_len);
  const bool bare_continuation = def->states_count > 3;
  const LexerDef* inner = ShippedDef(def->root_lexer);
  pcre2_match_data* md = pcre2_match_data_create(8, nullptr);
  std::vector<Span> merged;  // prompts, and the current command's pieces
  std::vector<Piece> pieces;
  bool continuation = false;
  std::string code_tail;  // the last two bytes of the command so far
  auto add_code = [&](size_t at, size_t n) {
    if (n == 0) return;
    if (!pieces.empty() && pieces.back().start + pieces.back().len == at) {
      pieces.back().len += n;
    } else {
      pieces.push_back({at, n});
    }
    code_tail.append(text + at, n);
    if (code_tail.size() > 2) code_tail.erase(0, code_tail.size() - 2);
  };
  auto flush = [&]() -> bool {
    if (!merged.empty() || !pieces.empty()) {
      if (!LexPieces(inner, text, pieces, merged, 0, depth, err)) return false;
      std::stable_sort(merged.begin(), merged.end(),
                       [](const Span& a, const Span& b) { return a.start < b.start; });
      for (Span& sp : merged) sp.start += base;
      out.insert(out.end(), merged.begin(), merged.end());
    }
    merged.clear();
    pieces.clear();
    code_tail.clear();
    return true;
  };
  bool ok = true;
  for (size_t at = 0; ok && at < len;) {
    const char* nl = static_cast<const char*>(memchr(text + at, '\n', len - at));
    const size_t end = nl ? static_cast<size_t>(nl - text) + 1 : len;
    size_t line = at;
    std::vector<Span> prefix;
    const std::string_view whole(text + at, end - at);
    if (MatchesAtStart(venv.value()->at(0), whole, md)) {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      prefix.push_back({TokenType::GenericPrompt, at + ov[2], ov[3] - ov[2]});
      if (ov[5] > ov[4]) prefix.push_back({TokenType::Text, at + ov[4], ov[5] - ov[4]});
      line = at + ov[1];
    }
    const std::string_view rest(text + line, end - line);
    if (MatchesAtStart(ps1.value()->at(0), rest, md)) {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      merged.insert(merged.end(), prefix.begin(), prefix.end());
      merged.push_back({TokenType::GenericPrompt, line + ov[2], ov[3] - ov[2]});
      // The command runs to the end of the line (".*\n?"), also where
      // invalid UTF-8 kept the pattern from seeing all of it.
      add_code(line + ov[4], end - (line + ov[4]));
      continuation = code_tail.ends_with("\\\n");
    } else if (continuation || (bare_continuation && rest.starts_with(ps2))) {
      merged.insert(merged.end(), prefix.begin(), prefix.end());
      if (rest.starts_with(ps2)) {
        merged.push_back({TokenType::GenericPrompt, line, ps2.size()});
        add_code(line + ps2.size(), rest.size() - ps2.size());
      } else {
        add_code(line, rest.size());
      }
      if (continuation) continuation = code_tail.ends_with("\\\n");
    } else {
      ok = flush();
      // The line as output, its virtualenv prefix included.
      out.push_back({TokenType::GenericOutput, base + at, end - at});
    }
    at = end;
  }
  pcre2_match_data_free(md);
  return ok && flush();
}

}  // namespace

// Pygments' str.strip() for the ASCII white space that these lexers meet.
std::string_view Strip(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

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
      aliases.remove_prefix(nl + 1);
    }
  }
  return nullptr;
}

bool NeedsWholeText(const LexerDef* def) {
  if (def->native == NativeKind::kJson || def->native == NativeKind::kDelegating ||
      def->native == NativeKind::kMakefile || def->native == NativeKind::kShellSession) {
    return true;
  }
  // Heredoc bodies lie past the line that opens them.
  for (size_t s = 0; s < def->states_count; ++s) {
    const StateDef& st = def->states[s];
    for (size_t r = 0; r < st.rules_count; ++r) {
      const ActionDef& a = def->actions[def->rules[st.rules_first + r].action];
      if (a.kind == ActionKind::kNative &&
          a.lexer == static_cast<int16_t>(NativeCallback::kRubyHeredoc)) {
        return true;
      }
    }
  }
  return false;
}

bool LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text, size_t len,
             std::vector<Span>& out, size_t base, int depth, std::string& err) {
  switch (def->native) {
    case NativeKind::kJson:
      LexJson(text, len, out, base);
      return true;
    case NativeKind::kDelegating:
      return LexDelegating(def, text, len, out, base, depth, err);
    case NativeKind::kMakefile:
      return LexMakefile(def, text, len, out, base, depth, err);
    case NativeKind::kShellSession:
      return LexShellSession(def, text, len, out, base, depth, err);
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
