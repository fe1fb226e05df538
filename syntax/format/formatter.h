// The registry of output formatters: the names that
// MURVEX_HIGHLIGHT_FORMATTER may give, each a function that writes a token
// stream in a style to buffered output.
//
//   terminal8, terminal  SGR sequences for 8 colours (bright ones as bold)
//   terminal16           16 colours (bright ones as SGR 90-97 / 100-107)
//   terminal256          the xterm 256-colour palette
//   terminal16m          24-bit colour
//   noop                 the text alone
//   json                 a JSON array of {"type", "value"} objects
//   tokens               one &Token{Type, "text"} line per token
//   html                 a standalone HTML document with inline styles
//   svg                  an SVG image, one <text> line per line of text
//
// Every formatter reads tokens only while output can still be written: once
// out.failed(), it stops, so a reader that closes the pipe after one
// screenful costs no lexing of the rest. svg must know the text's extent
// before its first byte: it reads the text once more through open_text and
// measures it (no lexing, one block held at a time), then writes the tokens
// as they come. The terminal formatters then
// return success (the reader chose to stop); the others return the write
// error. A read error that ends the token stream early is returned by all.
//
// The text of a file goes to the user's terminal. The terminal formatters
// and noop write every control character of it but TAB and LF as "?"
// (base/terminal_text.h); json and tokens escape every control character,
// html and svg replace them with visible stand-ins.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/fd_writer.h"
#include "base/result.h"
#include "syntax/format/style.h"
#include "syntax/text_source.h"
#include "syntax/token.h"

namespace murvex::syntax {

// A new reading, from its start, of the text that a token stream lexes: a
// source of the same normalised text, or the error of opening it.
using OpenText = std::function<Result<std::unique_ptr<TextSource>>()>;

using FormatFunc = Status (*)(FdWriter& out, const Style& style, TokenStream& tokens,
                              const OpenText& open_text);

// The formatter registered under name, compared exactly (case-sensitive);
// nullptr when there is none.
FormatFunc FindFormatter(std::string_view name);

// The registered names, in ascending order.
std::vector<std::string_view> FormatterNames();

}  // namespace murvex::syntax
