// Notmuch's part bodies: each is lexed by the lexer that Pygments'
// guess_lexer would pick from its text less surrounding whitespace
// (syntax/guess/guess.h), else by the plain "text" lexer, whose one token
// it then is.
#include <string_view>

#include "syntax/engine/machine.h"
#include "syntax/guess/analyse.h"
#include "syntax/guess/guess.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {

Status Machine::NotmuchCode(const PCRE2_SIZE* ov, uint32_t pairs, std::vector<Span>& out,
                            size_t base, size_t& new_pos) {
  new_pos = ov[1];
  if (pairs < 2 || ov[2] == PCRE2_UNSET) return Status::Ok();
  const size_t start = ov[2], len = ov[3] - ov[2];
  const std::string_view code(text_ + start, len);
  const LexerDef* lexer = guess::GuessLexer(guess::Strip(code));
  if (lexer == nullptr) lexer = FindByAlias("text");
  if (lexer == nullptr || depth_ >= kMaxDepth) {
    Emit(out, TokenType::Text, start, len, base);
    return Status::Ok();
  }
  return nest_.LexText(lexer, nullptr, 0, text_ + start, len, out, base + start, depth_ + 1);
}

}  // namespace murvex::syntax
