// Benchmark tool (bench/lexers): the cold-process cost of a preview's first
// screenful of tokens.
//
//   first_screen FILE      choose the lexer by FILE's name, tokenise FILE
//                          until 40 line feeds have gone by, exit
//   first_screen --none    exit at once (the cost of the process alone)
//
// Linked like the murvex program, so that its start-up is the program's.
#include <cstdio>
#include <cstring>

#include "syntax/lexer.h"
#include "syntax/tokenise.h"

int main(int argc, char** argv) {
  using namespace murvex::syntax;
  if (argc != 2) {
    std::fputs("usage: first_screen FILE | --none\n", stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--none") == 0) return 0;
  auto source = TextSource::Open(argv[1]);
  if (!source.ok()) return 1;
  auto stream = Tokenise(SelectLexer(argv[1]), std::move(source).value());
  if (!stream.ok()) return 1;
  int lines = 0;
  Token t;
  while (lines < 40 && stream.value()->Next(t)) {
    for (char c : t.text) lines += c == '\n';
  }
  return 0;
}
