// PostgreSQL's dollar-quoted strings ($$...$$, $body$...$body$): the body
// of one is lexed in the language that a LANGUAGE clause names, looked for
// in the 100 characters after the string and then in the 100 before it; a
// DO in the 25 characters before it, with no such clause, makes it
// PL/pgSQL; otherwise, or where no shipped lexer has that name, it is a
// String.
//
// The text before the string is what the machine's window still holds:
// a window keeps more than 100 characters before the position, so that
// only the start of the text cuts that look-behind short. The text after
// it is waited for (kNeedMore) until 100 characters or the end of the text.
#include <string>
#include <string_view>

#include "syntax/engine/machine.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

constexpr size_t kLanguageChars = 100;  // looked at after the string, and before
constexpr size_t kDoChars = 25;         // looked at before it for DO

// The lexer for a LANGUAGE clause's name: "sql" is PostgreSQL itself; a
// "pl" prefix and a "u" (untrusted) suffix may be left out of the name.
const LexerDef* LexerForLanguage(std::string_view lang) {
  std::string lower(lang);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "sql") return FindByAlias("postgresql");
  const bool pl = lang.starts_with("pl"), u = lang.ends_with('u');
  std::string_view tries[4];
  size_t n = 0;
  tries[n++] = lang;
  if (pl) tries[n++] = lang.substr(2);
  if (u) tries[n++] = lang.substr(0, lang.size() - 1);
  if (pl && u && lang.size() >= 3) tries[n++] = lang.substr(2, lang.size() - 3);
  for (size_t i = 0; i < n; ++i) {
    if (tries[i].empty()) continue;
    if (const LexerDef* def = FindByAlias(tries[i])) return def;
  }
  return nullptr;
}

struct Patterns {
  Result<pcre2_code*> language = CompilePattern("\\s+LANGUAGE\\s+'?(\\w+)'?", kRuleCaseless);
  Result<pcre2_code*> do_word = CompilePattern("\\bDO\\b", kRuleCaseless);
};

}  // namespace

Status Machine::PostgresLanguage(const PCRE2_SIZE* ov, uint32_t pairs, std::vector<Span>& out,
                                 size_t base, size_t& new_pos) {
  static const Patterns patterns;
  if (!patterns.language.ok()) return patterns.language.status();
  if (!patterns.do_word.ok()) return patterns.do_word.status();
  if (pairs < 8) return Status::Ok();  // the pattern has seven groups
  const size_t start = ov[0], end = ov[1];
  // The characters after the string, and before it.
  size_t after = end, chars = 0;
  for (; chars < kLanguageChars && after < len_; ++chars) {
    const size_t n = CharLength(text_ + after, len_ - after, complete_);
    if (n == 0) break;
    after += n;
  }
  if (chars < kLanguageChars && !complete_) {
    language_needs_more_ = true;
    return Status::Ok();
  }
  auto back = [&](size_t chars) {
    size_t at = start;
    for (size_t k = 0; k < chars && at > 0; ++k) {
      --at;
      while (at > 0 && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) --at;
    }
    return at;
  };
  pcre2_match_data* md = pcre2_match_data_create(4, nullptr);
  // The patterns are anchored (as the engine compiles them all): a search
  // tries each character in turn. Invalid UTF-8 in a piece makes no match.
  auto match = [&](const pcre2_code* re, size_t from, size_t to, size_t offset) {
    return pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(text_ + from), to - from, offset, 0, md,
                       MatchContext()) >= 0;
  };
  auto search = [&](const pcre2_code* re, size_t from, size_t to, size_t& offset) {
    for (; from + offset < to; ++offset) {
      while (from + offset < to && (static_cast<unsigned char>(text_[from + offset]) & 0xC0) == 0x80)
        ++offset;
      if (from + offset < to && match(re, from, to, offset)) return true;
    }
    return false;
  };
  auto group1 = [&](size_t from) {
    const PCRE2_SIZE* g = pcre2_get_ovector_pointer(md);
    return std::string_view(text_ + from + g[2], g[3] - g[2]);
  };
  const LexerDef* lexer = nullptr;
  if (match(patterns.language.value(), end, after, 0)) {
    lexer = LexerForLanguage(group1(end));
  } else {
    // The last clause before the string.
    const size_t from = back(kLanguageChars);
    std::string_view last;
    bool named = false;
    for (size_t at = 0; search(patterns.language.value(), from, start, at);) {
      last = group1(from);
      at = pcre2_get_ovector_pointer(md)[1];
      named = true;
    }
    if (named) {
      lexer = LexerForLanguage(last);
    } else if (size_t at = 0; search(patterns.do_word.value(), back(kDoChars), start, at)) {
      lexer = FindByAlias("plpgsql");
    }
  }
  pcre2_match_data_free(md);
  constexpr TokenType kParts[] = {TokenType::LiteralString, TokenType::LiteralStringDelimiter,
                                  TokenType::LiteralString};
  for (uint32_t g = 1; g <= 3; ++g) Emit(out, kParts[g - 1], ov[2 * g], ov[2 * g + 1] - ov[2 * g], base);
  const size_t body = ov[8], body_end = ov[9];
  if (lexer == nullptr || depth_ >= kMaxDepth) {
    Emit(out, TokenType::LiteralString, body, body_end - body, base);
  } else if (Status s = nest_.LexText(lexer, nullptr, 0, text_ + body, body_end - body, out,
                                      base + body, depth_ + 1);
             !s.ok()) {
    return s;
  }
  for (uint32_t g = 5; g <= 7; ++g) Emit(out, kParts[g - 5], ov[2 * g], ov[2 * g + 1] - ov[2 * g], base);
  new_pos = end;
  return Status::Ok();
}

}  // namespace murvex::syntax
