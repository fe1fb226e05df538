// Lexers that give some of their text tokens of their own and hand the rest,
// joined, to another lexer whose tokens are mapped back into place: the
// delegating lexers (a template language around HTML, say), Make (directive
// and comment lines around the rules) and shell sessions (prompts and output
// around commands). Each runs over a text still being read and gives its
// tokens, in order, as soon as neither part can change them.
//
// Internal to syntax/ (lexers/any_lexer.cpp).
#pragma once

#include <memory>

#include "syntax/engine/lexer_def.h"
#include "syntax/engine/nest.h"
#include "syntax/engine/stream_lexer.h"

namespace murvex::syntax {

// Pygments' DelegatingLexer: the language lexer runs over the text; the text
// of its tokens of the needle type (Other, or the token of the tables' one
// action), joined, is lexed by the root lexer.
std::unique_ptr<StreamLexer> NewDelegatingLexer(const LexerDef* def, const Nest& nest, int depth);

// Make: directive lines (and the lines that a backslash continues) are
// CommentPreproc, comment lines Comment, each whole; the other lines,
// joined, are lexed by the base Makefile lexer.
std::unique_ptr<StreamLexer> NewMakefileLexer(const LexerDef* def, const Nest& nest, int depth);

// A shell session: a line that starts with the prompt (after an optional
// virtualenv prefix) gives the prompt as GenericPrompt and its command, with
// the lines that a backslash continues, to the shell's lexer; other lines
// are GenericOutput. The commands of consecutive prompt lines are lexed as
// one text.
std::unique_ptr<StreamLexer> NewShellSessionLexer(const LexerDef* def, const Nest& nest, int depth);

// A console session (Python's, irb, R, ...): each line taken by the first
// rule of the current state of the tables that matches it; prompts and
// output as tokens of their own, the code of consecutive prompt lines lexed
// as one text by `root`, tracebacks and the like each lexed alone.
std::unique_ptr<StreamLexer> NewConsoleLexer(const LexerDef* def, const Nest& nest, int depth);
// Literate code: Bird-style (code lines after ">") or, when the text's first
// character past whitespace is "\\" or "%" or the tables have a state
// "latex", LaTeX-style (code between \\begin{code} and \\end{code} lines).
// The code, joined, is lexed by `language_lexer`; the ">" and its blanks are
// CommentSpecial and other lines Text, or the LaTeX from the end of one
// block of code through the \\begin{code} line of the next is lexed by
// `root_lexer` (TeX) as one text, in pieces of kMaxLookAhead when longer.
// The whitespace that decides the style is looked through for at most
// kMaxLookAhead bytes (Bird-style past that).
std::unique_ptr<StreamLexer> NewLiterateLexer(const LexerDef* def, const Nest& nest, int depth);

}  // namespace murvex::syntax
