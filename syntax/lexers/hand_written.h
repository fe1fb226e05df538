// Pygments' hand-written tokenisers that are not built on another lexer's
// joined text: ERB's tags around Ruby, Delphi's scanner and Robot
// Framework's rows. Each runs over a
// text still being read and gives its tokens as soon as what follows cannot
// change them.
//
// Internal to syntax/ (lexers/any_lexer.cpp).
#pragma once

#include <memory>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/nest.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

// ERB: the text is split at its tags ("<%", "<%=", "<%-", "<%#", "%>",
// "-%>", the literal "<%%" and "%%>", and a line that starts with "%"). The
// tags are CommentPreproc, the code after an opening tag (up to the next
// tag of any kind) and after a line's "%" is lexed, each piece afresh, by
// `root_lexer` (Ruby), a comment's text is Comment, a closing tag without
// an opening one Error, and everything else Other, for a delegating lexer
// to hand to HTML. A piece of code whose next tag is not within
// kMaxLookAhead is lexed in pieces of that length.
std::unique_ptr<StreamLexer> NewErbLexer(const LexerDef* def, const Nest& nest, int depth);

// Delphi (and Portugol, when the tables have a state "portugol"): Pygments'
// scanner with its context (function and property headings, labels, asm
// blocks) and its word sets, which the tables carry as retypes in the order
// of syntax/gen/hand_written.py's DELPHI_SETS. A comment or string whose
// end is not within kMaxLookAhead is lexed as if it had none.
std::unique_ptr<StreamLexer> NewDelphiLexer(const LexerDef* def, const Nest& nest, int depth);

// Robot Framework: each row (up to any of Python's line breaks; a row
// longer than kMaxLookAhead ends there) split into cells at two or more
// spaces or at pipes, the cells typed by the table that the last heading
// began (settings, variables, test cases, keywords) as Pygments' cell
// tokenisers do, and the variables in them (${name}, @{list}[i]) split out.
// Tabs are kept as they are (Pygments' get_tokens expands them first).
std::unique_ptr<StreamLexer> NewRobotFrameworkLexer(const LexerDef* def, const Nest& nest,
                                                    int depth);

}  // namespace murvex::syntax
