// The formatters alone, without a lexer: how fast each writes tokens of a
// typical C file to /dev/null, so that the formatter's share of a preview
// can be told from the lexer's. Run by bench/highlight when it is given the
// build directory.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "syntax/format/formatter.h"
#include "syntax/format/styles.h"
#include "syntax/format/test_tokens.h"

namespace murvex::syntax {
namespace {

using T = TokenType;

// About 1 MB of tokens shaped like C: keywords, names, punctuation,
// comments, strings and numbers, with the whitespace between them.
std::vector<testing::VectorTokens::Item> CLikeTokens() {
  const std::vector<testing::VectorTokens::Item> line = {
      {T::KeywordType, "int"},
      {T::Text, " "},
      {T::NameFunction, "compute"},
      {T::Punctuation, "("},
      {T::KeywordType, "const"},
      {T::Text, " "},
      {T::NameBuiltin, "char"},
      {T::Operator, "*"},
      {T::Name, "name"},
      {T::Punctuation, ")"},
      {T::Text, " "},
      {T::Punctuation, "{"},
      {T::TextWhitespace, "\n    "},
      {T::CommentMultiline, "/* look the name up */"},
      {T::TextWhitespace, "\n    "},
      {T::Keyword, "return"},
      {T::Text, " "},
      {T::Name, "lookup"},
      {T::Punctuation, "("},
      {T::LiteralString, "\"table\""},
      {T::Punctuation, ","},
      {T::Text, " "},
      {T::Name, "name"},
      {T::Punctuation, ","},
      {T::Text, " "},
      {T::LiteralNumberInteger, "42"},
      {T::Punctuation, ");"},
      {T::TextWhitespace, "\n"},
      {T::Punctuation, "}"},
      {T::TextWhitespace, "\n"},
  };
  std::vector<testing::VectorTokens::Item> items;
  size_t bytes = 0;
  while (bytes < 1024 * 1024) {
    for (const auto& item : line) {
      items.push_back(item);
      bytes += item.text.size();
    }
  }
  return items;
}

void BM_Format(benchmark::State& state, const char* formatter) {
  const std::vector<testing::VectorTokens::Item> items = CLikeTokens();
  size_t bytes = 0;
  for (const auto& item : items) bytes += item.text.size();
  Result<Style> style = Style::Prepare(*FindStyle("pygments"));
  const FormatFunc format = FindFormatter(formatter);
  const OpenText text = testing::TextOf(items);
  const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    testing::BorrowedTokens tokens(items);
    FdWriter out(fd);
    benchmark::DoNotOptimize(format(out, style.value(), tokens, text));
    (void)out.Flush();
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

BENCHMARK_CAPTURE(BM_Format, terminal8, "terminal8");
BENCHMARK_CAPTURE(BM_Format, terminal256, "terminal256");
BENCHMARK_CAPTURE(BM_Format, terminal16m, "terminal16m");
BENCHMARK_CAPTURE(BM_Format, noop, "noop");
BENCHMARK_CAPTURE(BM_Format, json, "json");
BENCHMARK_CAPTURE(BM_Format, html, "html");
BENCHMARK_CAPTURE(BM_Format, svg, "svg");

// Choosing and preparing a style: what every highlighted preview pays.
void BM_PrepareStyle(benchmark::State& state) {
  for (auto _ : state) {
    Result<Style> s = Style::Prepare(*FindStyle("pygments"));
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_PrepareStyle);

}  // namespace
}  // namespace murvex::syntax

BENCHMARK_MAIN();
