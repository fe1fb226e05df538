// The json formatter: a JSON array with one object per token on a line of
// its own,
//   [
//     {"type": "Keyword", "value": "def"},
//     {"type": "Text", "value": " "}
//   ]
#include <string>

#include "syntax/format/escape.h"
#include "syntax/format/formatters.h"

namespace murvex::syntax {

Status FormatJson(FdWriter& out, const Style&, TokenStream& tokens, const OpenText&) {
  out.Write("[\n");
  // Each line waits for the next token, which decides whether a comma
  // follows it.
  std::string line;
  bool pending = false;
  Token t;
  while (!out.failed() && tokens.Next(t)) {
    if (pending) {
      line += ",\n";
      out.Write(line);
    }
    line = "  {\"type\": \"";
    line += TokenTypeLabel(t.type);
    line += "\", \"value\": \"";
    AppendJsonEscaped(line, t.text);
    line += "\"}";
    pending = true;
  }
  if (!out.failed() && tokens.status().ok()) {
    if (pending) {
      line += '\n';
      out.Write(line);
    }
    out.Write("]\n");
  }
  return Finish(out, tokens);
}

}  // namespace murvex::syntax
