// The formatters behind the registry (formatter.h), one source file each.
#pragma once

#include "syntax/format/formatter.h"

namespace murvex::syntax {

Status FormatTerminal8(FdWriter& out, const Style& style, TokenStream& tokens);    // terminal.cpp
Status FormatTerminal16(FdWriter& out, const Style& style, TokenStream& tokens);   // terminal.cpp
Status FormatTerminal256(FdWriter& out, const Style& style, TokenStream& tokens);  // terminal.cpp
Status FormatTerminal16m(FdWriter& out, const Style& style, TokenStream& tokens);  // terminal.cpp
Status FormatNoop(FdWriter& out, const Style& style, TokenStream& tokens);         // noop.cpp
Status FormatJson(FdWriter& out, const Style& style, TokenStream& tokens);         // json.cpp
Status FormatTokens(FdWriter& out, const Style& style, TokenStream& tokens);       // tokens.cpp
Status FormatHtml(FdWriter& out, const Style& style, TokenStream& tokens);         // html.cpp
Status FormatSvg(FdWriter& out, const Style& style, TokenStream& tokens);          // svg.cpp

// What a formatter that reports failed writes returns when the stream has
// ended or writing stopped: the write error once out.failed(), else the
// stream's own status.
Status Finish(FdWriter& out, const TokenStream& tokens);

}  // namespace murvex::syntax
