// The tokens formatter: one line per token, &Token{Type, "text"}, the text
// quoted with Go's escapes.
#include <string>

#include "syntax/format/escape.h"
#include "syntax/format/formatters.h"

namespace murvex::syntax {

Status FormatTokens(FdWriter& out, const Style&, TokenStream& tokens, const OpenText&) {
  std::string line;
  Token t;
  while (!out.failed() && tokens.Next(t)) {
    line = "&Token{";
    line += TokenTypeLabel(t.type);
    line += ", ";
    AppendQuoted(line, t.text);
    line += "}\n";
    out.Write(line);
  }
  return Finish(out, tokens);
}

}  // namespace murvex::syntax
