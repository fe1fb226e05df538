// Test tool for scripts/lexer_fidelity: lexes files and prints their tokens.
//
//   lex_tokens FILE [LEXER]      one line per token: TYPE BYTES
//   lex_tokens --list            one line per shipped lexer: NAME
//   lex_tokens --select NAME...  one line per file name: the lexer it gets
//
// The lexer is chosen from FILE's name, or given by name. Token texts are
// not printed: the script knows the file, and byte lengths keep the output
// small and unambiguous.
#include <cstdio>
#include <cstring>
#include <string>

#include "syntax/lexer.h"
#include "syntax/tokenise.h"

using namespace murvex::syntax;

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    for (const Lexer& l : ShippedLexers())
      std::printf("%.*s\n", int(LexerName(l).size()), LexerName(l).data());
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--select") == 0) {
    for (int i = 2; i < argc; ++i) {
      std::string_view name = LexerName(SelectLexer(argv[i]));
      std::printf("%.*s\n", int(name.size()), name.data());
    }
    return 0;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: lex_tokens FILE [LEXER] | --list | --select NAME...\n");
    return 2;
  }
  const Lexer* lexer = &SelectLexer(argv[1]);
  if (argc == 3) {
    lexer = nullptr;
    for (const Lexer& l : ShippedLexers()) {
      if (LexerName(l) == argv[2]) lexer = &l;
    }
    if (lexer == nullptr) {
      std::fprintf(stderr, "lex_tokens: no lexer named %s\n", argv[2]);
      return 2;
    }
  }
  auto source = TextSource::Open(argv[1]);
  if (!source.ok()) {
    std::fprintf(stderr, "lex_tokens: %s\n", source.message().c_str());
    return 1;
  }
  auto stream = Tokenise(*lexer, std::move(source).value());
  if (!stream.ok()) {
    std::fprintf(stderr, "lex_tokens: %s\n", stream.message().c_str());
    return 1;
  }
  Token t;
  while (stream.value()->Next(t)) {
    std::printf("%d %zu\n", static_cast<int>(t.type), t.text.size());
  }
  if (!stream.value()->status().ok()) {
    std::fprintf(stderr, "lex_tokens: %s\n", stream.value()->status().message().c_str());
    return 1;
  }
  return 0;
}
