#include "syntax/tables/registry.h"

#include <cctype>
#include <string>

#include "syntax/tables/shipped.h"

namespace murvex::syntax {

const Lexer& ShippedLexer(size_t i) {
  // Made on first use: a run pays for the lexers it uses, and the tables
  // hold no pointers for the loader to relocate.
  static Lexer* lexers = new Lexer[kShippedLexerCount]();
  if (lexers[i].def == nullptr) {
    auto* def = new LexerDef();
    MakeShippedDef(i, *def);
    lexers[i].def = def;
  }
  return lexers[i];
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

}  // namespace murvex::syntax
