// The noop formatter: the token texts alone, with no escape sequences.
#include "base/terminal_text.h"
#include "syntax/format/formatters.h"

namespace murvex::syntax {

Status FormatNoop(FdWriter& out, const Style&, TokenStream& tokens, const OpenText&) {
  Token t;
  while (!out.failed() && tokens.Next(t)) {
    WriteTerminalSafe(out, t.text, KeepControls::kTabAndLineFeed);
  }
  return Finish(out, tokens);
}

}  // namespace murvex::syntax
