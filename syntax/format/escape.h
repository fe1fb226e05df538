// Escaping token text for the formatters that write it inside another
// language (JSON, Go-style quoted strings, HTML and SVG markup). Each
// function appends to out and never fails: every input, invalid UTF-8
// included, gives valid output of its kind.
#pragma once

#include <string>
#include <string_view>

namespace murvex::syntax {

// The inside of a JSON string (no quotes): '"' and '\' escaped, \b \f \n \r
// \t as such, every other control character (C0, DEL, U+0080 to U+009F)
// and U+2028, U+2029 as \uXXXX, each byte that is not part of valid UTF-8
// as \ufffd, so that the result is always valid JSON on one line.
void AppendJsonEscaped(std::string& out, std::string_view text);

// text in double quotes with Go's escapes: \" \\ \a \b \f \n \r \t \v, other
// C0 controls, DEL and bytes that are not valid UTF-8 as \xXX, U+0080 to
// U+009F, U+2028 and U+2029 as \uXXXX; one line whatever the text holds.
void AppendQuoted(std::string& out, std::string_view text);

// text as HTML or XML character data, fit for attribute values too: & < > "
// ' as references; TAB and LF kept; the other C0 controls and DEL as their
// visible Control Pictures (U+2400 to U+241F, U+2421), since neither HTML
// nor XML may carry them; U+0080 to U+009F and invalid UTF-8 as U+FFFD.
void AppendMarkupText(std::string& out, std::string_view text);

}  // namespace murvex::syntax
