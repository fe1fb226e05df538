// The syntax-highlighting writer: the built-in preview of text files (the
// writer table's "text/*" and "application/json" rows). It prints the file
// with its lexer's tokens coloured by a style, through a formatter:
//
//   MURVEX_HIGHLIGHT_FORMATTER  unset or empty: "terminal8"; otherwise the
//                               formatter of exactly that name, else "noop"
//   MURVEX_HIGHLIGHT_STYLE      unset or empty: "pygments"; otherwise the
//                               style of exactly that name, else "swapoff"
//
// The file is read only as far as the writer has got with it: a reader that
// closes the pipe after one screenful costs one screenful of reading and
// lexing, whatever the file's size.
#pragma once

#include <string_view>

#include "internal_writers/map.h"

namespace murvex {

// Chooses the lexer by file_path's name (the plain-text fallback when none
// matches), opens the file and reads its first block, prepares the lexer and
// chooses formatter and style. Logs at Info that the file is being
// highlighted and, when MURVEX_HIGHLIGHT_STYLE is set, "Using style from
// environment: %s". Fails with "open PATH: REASON" or "read PATH: REASON"
// when the file cannot be read, or with the lexer's error when it cannot be
// prepared. magic_db and mime_type are not used.
//
// The writer formats the rest of the file as it reads it, with CR LF and
// lone CR turned into LF. It returns a read error that ends the file early;
// write errors as its formatter reports them (formatter.h). The tokens are
// consumed by the first call: a second call writes nothing.
Result<PreviewWriter> NewHighlightWriter(std::string_view magic_db, std::string_view mime_type,
                                         std::string_view file_path);

}  // namespace murvex
