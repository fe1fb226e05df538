// Modula-2's dialects, as Pygments' Modula2Lexer.get_tokens_unprocessed
// applies them: a tag comment such as (*!m2iso*) picks the dialect (the
// first one only), whose word sets retype names (retype layer d) and whose
// rejected lexemes are errors (layer kDialects + d); number literals,
// comments and pragmas of another dialect's syntax are errors too. The
// lexer's default options: no Algol publication mode, the standard
// library's types as builtins.
#include <string_view>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

// The dialects in the order of Pygments' list (the generator checks it).
constexpr std::string_view kDialects[] = {"unknown",     "m2pim",     "m2iso",
                                          "m2r10",       "objm2",     "m2iso+aglet",
                                          "m2pim+gm2",   "m2iso+p1",  "m2iso+xds"};
constexpr uint8_t kDialectCount = sizeof(kDialects) / sizeof(kDialects[0]);

// The dialect that a Comment.Special names, or 0 (unknown).
uint8_t TaggedDialect(std::string_view v) {
  if (v.size() <= 5 || !v.starts_with("(*!") || !v.ends_with("*)")) return 0;
  const std::string_view name = v.substr(3, v.size() - 5);
  for (uint8_t d = 1; d < kDialectCount; ++d) {
    if (name == kDialects[d]) return d;
  }
  return 0;
}

}  // namespace

void Machine::Modula2Dialect(std::vector<Span>& out, size_t first, size_t base) {
  for (size_t i = first; i < out.size(); ++i) {
    TokenType& t = out[i].type;
    const std::string_view v(text_ + (out[i].start - base), out[i].len);
    if (!m2_dialect_set_ && t == TokenType::CommentSpecial) {
      if (const uint8_t d = TaggedDialect(v); d != 0) {
        m2_dialect_ = d;
        m2_dialect_set_ = true;
      }
    }
    const std::string_view dialect = kDialects[m2_dialect_];
    const bool unknown = m2_dialect_ == 0;
    const bool r10 = dialect == "m2r10" || dialect == "objm2";
    const bool pim = dialect.starts_with("m2pim");
    if (t == TokenType::Name) {
      rt_->Retype(t, v, m2_dialect_, m2_dialect_);
    } else if (SubCategory(t) == TokenType::LiteralNumber) {
      if (!unknown && !r10) {
        // Prefixed literals are M2 R10's.
        const std::string_view prefix = v.substr(0, 2);
        if (v.find('\'') != std::string_view::npos || prefix == "0b" || prefix == "0x" ||
            prefix == "0u") {
          t = TokenType::Error;
        }
      } else if (r10) {
        // Octal, suffixed hexadecimal and E exponents are the older dialects'.
        if (t == TokenType::LiteralNumberOct ||
            (t == TokenType::LiteralNumberHex && v.find('H') != std::string_view::npos) ||
            (t == TokenType::LiteralNumberFloat && v.find('E') != std::string_view::npos)) {
          t = TokenType::Error;
        }
      }
    } else if (Category(t) == TokenType::Comment) {
      if (t == TokenType::CommentSingle && !unknown && !r10) t = TokenType::Error;
      if (t == TokenType::CommentPreproc) {
        if (v.starts_with("<*") && pim) {
          t = TokenType::Error;  // an ISO pragma
        } else if (v.starts_with("(*$") && !unknown && !pim) {
          t = TokenType::CommentMultiline;  // a PIM pragma is a comment elsewhere
        }
      }
    } else {
      rt_->Retype(t, v, kDialectCount + m2_dialect_, kDialectCount + m2_dialect_);
    }
  }
}

}  // namespace murvex::syntax
