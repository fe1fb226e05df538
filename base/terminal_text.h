// The one rule for text from strangers (file contents, archive entry names,
// file names in log lines) that reaches a terminal: a terminal control
// character could set the window title, write the clipboard or clear the
// screen, so each becomes "?"; everything else, invalid UTF-8 included,
// passes as it is.
//
// Control characters are: the C0 controls 0x00 to 0x1F (but those the caller
// keeps), DEL 0x7F, the characters U+0080 to U+009F encoded in UTF-8, and
// the bytes 0x80 to 0x9F that are not part of a valid UTF-8 sequence.
#pragma once

#include <string>
#include <string_view>

#include "base/fd_writer.h"

namespace murvex {

enum class KeepControls {
  kNone,            // names: every control character becomes "?"
  kTabAndLineFeed,  // file text: TAB and LF keep their layout
};

// The length of the control character that starts text at byte i (1 for a
// byte, 2 for a C1 control in UTF-8), or 0 when none starts there. i must be
// below text.size().
size_t TerminalControlAt(std::string_view text, size_t i, KeepControls keep);

// Appends text to out with each control character replaced by "?".
void AppendTerminalSafe(std::string& out, std::string_view text, KeepControls keep);

// Writes text to out with each control character replaced by "?"; returns
// what out.Write returned last (false once a write has failed).
bool WriteTerminalSafe(FdWriter& out, std::string_view text, KeepControls keep);

}  // namespace murvex
