// Fuzzes the lexers: random text through a shipped lexer (or the fallback),
// read in blocks of a size the input chooses, so that partial matches and
// the forgetting of consumed text are reached as well as every rule.
//
// Input: bytes 0-1 (little-endian) choose the lexer (modulo the number of
// shipped lexers plus one, the last being the fallback), byte 2 the block
// size (1 + b * 97 bytes), the rest is the text. Checked beyond memory and
// UB faults, with the engine's match limits on: the token texts, in order,
// are exactly the text with its line endings made LF, no token is empty,
// the stream ends without an error, and the runs of one token type are
// those of the text read in one block (where the window never runs short),
// unless either reading spent its work budget: the budget grows with what
// has been read, so a hostile text turns plain at a point that depends on
// the blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/lexer.h"
#include "syntax/tokenise.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Normalised(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else {
      out.push_back(in[i]);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace murvex::syntax;
  if (size < 3) return 0;
  const auto lexers = ShippedLexers();
  const size_t choice = (data[0] | (size_t{data[1]} << 8)) % (lexers.size() + 1);
  const Lexer& lexer = choice == lexers.size() ? FallbackLexer() : lexers[choice];
  const size_t block = 1 + size_t{data[2]} * 97;
  const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
  // The tokens of the text read in blocks of size, as runs of one type and
  // their lengths: a lexer may give a long run in pieces as its window grows
  // (a Delphi string, an ERB text), which shows the same.
  auto lex = [&](size_t size, std::string& joined, bool& spent) {
    std::vector<std::pair<TokenType, size_t>> tokens;
    auto stream = Tokenise(lexer, TextSource::FromString(text, size));
    Check(stream.ok());
    Token t;
    while (stream.value()->Next(t)) {
      Check(!t.text.empty());
      joined.append(t.text);
      if (!tokens.empty() && tokens.back().first == t.type) {
        tokens.back().second += t.text.size();
      } else {
        tokens.emplace_back(t.type, t.text.size());
      }
    }
    Check(stream.value()->status().ok());
    spent = Work().Exhausted();  // while the stream, whose budget it is, lives
    return tokens;
  };
  std::string joined, whole;
  bool spent = false, spent_whole = false;
  const auto tokens = lex(block, joined, spent);
  Check(joined == Normalised(text));
  const auto tokens_whole = lex(text.size() + 1, whole, spent_whole);
  Check(whole == joined);
  Check(spent || spent_whole || tokens == tokens_whole);
  return 0;
}
