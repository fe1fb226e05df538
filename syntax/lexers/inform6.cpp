// Inform 6's `in`, as Pygments' Inform6Lexer.get_tokens_unprocessed decides
// it: a keyword in objectloop (x in y), where the second significant token
// after it is `)`, else an operator (objectloop (x in y && z)). The tokens
// from `in` on wait until the token after that second one.
#include <string_view>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

bool Significant(TokenType t) {
  return Category(t) != TokenType::Comment && Category(t) != TokenType::Text;
}

}  // namespace

void Machine::ReleaseHeld(std::vector<Span>& out, size_t base) {
  for (Span s : held_) {
    s.start += base;
    out.push_back(s);
  }
  held_.clear();
}

void Machine::Inform6ObjectLoops(std::vector<Span>& out, size_t first, size_t base) {
  const std::vector<Span> step(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  out.resize(first);
  for (const Span& tk : step) {
    const std::string_view v(text_ + (tk.start - base), tk.len);
    const Span held{tk.type, tk.start - base, tk.len};
    if (i6_prev_variable_ && v == "in") {
      // A new `in` while some are held: Pygments drops the held tokens,
      // which come out as plain text.
      for (Span& s : held_) s.type = TokenType::Text;
      ReleaseHeld(out, base);
      held_.push_back(held);
      i6_count_ = 2;
      i6_last_paren_ = false;
    } else if (i6_count_ > 0) {
      if (Significant(tk.type)) --i6_count_;
      held_.push_back(held);
      i6_last_paren_ = v == ")";
    } else {
      if (i6_count_ == 0) {
        if (i6_last_paren_) held_.front().type = TokenType::Keyword;
        ReleaseHeld(out, base);
        i6_count_ = -1;
      }
      out.push_back(tk);
    }
    if (Significant(tk.type)) i6_prev_variable_ = tk.type == TokenType::NameVariable;
  }
  // Past the look-ahead bound `in` keeps its type.
  if (!held_.empty() && pos_ - held_.front().start > kMaxLookAhead) {
    ReleaseHeld(out, base);
    i6_count_ = -1;
  }
}

}  // namespace murvex::syntax
