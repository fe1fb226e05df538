// Test tool of syntax/guess/guess_test.py: the heuristics' scores of files
// and the lexer that a guess gives them.
//
//   guess_scores FILE...
//
// For each file: a line "== FILE", one line "CLASS SCORE" for each lexer
// that the guess asks whose score is not 0, and "guess NAME" (the guessed
// lexer's name, or "none"). Scores are printed exactly (shortest round trip).
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "syntax/engine/lexer_def.h"
#include "syntax/guess/guess.h"
#include "syntax/guess/guess_order.h"

using namespace murvex::syntax;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: guess_scores FILE...\n");
    return 2;
  }
  for (int a = 1; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "guess_scores: cannot read %s\n", argv[a]);
      return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("== %s\n", argv[a]);
    std::string_view names = guess::kGuessClassNames;
    for (size_t i = 0; i < guess::kGuessOrderCount; ++i) {
      const size_t nl = names.find('\n');
      const std::string_view name = names.substr(0, nl);
      names.remove_prefix(nl + 1);
      const double score = guess::Analyse(guess::kGuessOrder[i].heuristic, text);
      if (score == 0.0) continue;
      char buf[32];
      const auto end = std::to_chars(buf, buf + sizeof buf, score).ptr;
      std::printf("%.*s %.*s\n", int(name.size()), name.data(), int(end - buf), buf);
    }
    const LexerDef* def = guess::GuessLexer(text);
    std::printf("guess %s\n", def != nullptr ? def->name : "none");
  }
  return 0;
}
