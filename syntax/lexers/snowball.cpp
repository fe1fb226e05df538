// Snowball's strings, whose escapes start and end with characters that the
// text sets (`stringescapes { }`), as Pygments' SnowballLexer._string lexes
// them: a match of [^']*' (the string up to its closing quote, or up to a
// quote inside an escape) is cut at the escape characters.
#include <string_view>

#include "syntax/engine/machine.h"

namespace murvex::syntax {

void Machine::SnowballString(size_t start, size_t end, bool string_first,
                             std::vector<Span>& out, size_t base, size_t& new_pos) {
  const std::string_view text(text_ + start, end - start);
  if (text.empty()) return;  // not from [^']*', which ends with its quote
  // ([^C]*)(.) from pos: up to the first C, else up to the last character,
  // the quote that ends every match (C is never a line feed).
  auto cut = [&](size_t pos, std::string_view c, size_t& g2, size_t& g2_end) {
    const size_t at = c.empty() ? std::string_view::npos : text.find(c, pos);
    g2 = at == std::string_view::npos ? text.size() - 1 : at;
    g2_end = at == std::string_view::npos ? text.size() : at + c.size();
  };
  size_t pos = 0, last_end = 0;
  bool do_string = string_first;
  while (pos < text.size()) {
    size_t g2, g2_end;
    if (do_string) {
      cut(pos, snowball_start_, g2, g2_end);
      Emit(out, TokenType::LiteralStringSingle, start + pos, g2 - pos, base);
      last_end = g2_end;
      if (text.substr(g2, g2_end - g2) == "'") {
        Emit(out, TokenType::LiteralStringSingle, start + g2, g2_end - g2, base);
        if (stack_.size() > 1) stack_.pop_back();
        break;
      }
      Emit(out, TokenType::LiteralStringEscape, start + g2, g2_end - g2, base);
      pos = g2_end;  // before the closing quote: only a quote starts at it
    }
    cut(pos, snowball_end_, g2, g2_end);
    Emit(out, TokenType::LiteralStringEscape, start + pos, g2_end - pos, base);
    last_end = g2_end;
    if (text.substr(g2, g2_end - g2) != snowball_end_) {
      for (uint16_t s = 0; s < def_->states_count; ++s) {
        const StateDef& st = def_->states[s];
        if (std::string_view(def_->strings + st.name, st.name_len) == "escape") {
          stack_.back() = s;
        }
      }
      break;
    }
    pos = g2_end;
    do_string = true;
  }
  new_pos = start + last_end;
}

}  // namespace murvex::syntax
