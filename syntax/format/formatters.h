// The formatters behind the registry (formatter.h), one source file each.
#pragma once

#include "syntax/format/formatter.h"

namespace murvex::syntax {

// Each a FormatFunc (formatter.h); only svg calls open_text.
Status FormatTerminal8(FdWriter& out, const Style& style, TokenStream& tokens,
                       const OpenText& open_text);  // terminal.cpp
Status FormatTerminal16(FdWriter& out, const Style& style, TokenStream& tokens,
                        const OpenText& open_text);  // terminal.cpp
Status FormatTerminal256(FdWriter& out, const Style& style, TokenStream& tokens,
                         const OpenText& open_text);  // terminal.cpp
Status FormatTerminal16m(FdWriter& out, const Style& style, TokenStream& tokens,
                         const OpenText& open_text);  // terminal.cpp
Status FormatNoop(FdWriter& out, const Style& style, TokenStream& tokens,
                  const OpenText& open_text);  // noop.cpp
Status FormatJson(FdWriter& out, const Style& style, TokenStream& tokens,
                  const OpenText& open_text);  // json.cpp
Status FormatTokens(FdWriter& out, const Style& style, TokenStream& tokens,
                    const OpenText& open_text);  // tokens.cpp
Status FormatHtml(FdWriter& out, const Style& style, TokenStream& tokens,
                  const OpenText& open_text);  // html.cpp
Status FormatSvg(FdWriter& out, const Style& style, TokenStream& tokens,
                 const OpenText& open_text);  // svg.cpp

// What a formatter that reports failed writes returns when the stream has
// ended or writing stopped: the write error once out.failed(), else the
// stream's own status.
Status Finish(FdWriter& out, const TokenStream& tokens);

}  // namespace murvex::syntax
