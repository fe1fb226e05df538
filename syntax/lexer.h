// The highlighter's lexers: the shipped set (Pygments' lexers carried as
// tables, see syntax/gen/), the plain-text "fallback" lexer, and the choice
// of a lexer by file name.
//
// Lexers are constant data: a `const Lexer&` stays valid for the whole run
// and can be shared. Choosing one reads only names and file-name patterns;
// a lexer's rules are prepared when text is first tokenised with it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace murvex::syntax {

struct LexerDef;

// One lexer. Opaque outside syntax/.
struct Lexer {
  const LexerDef* def;
};

// The lexer for file_path, chosen from its base name (the part after the last
// "/", trailing slashes removed first):
//   1. every shipped lexer, in registration order, whose file-name pattern
//      matches the base name, or the base name less one of the suffixes "~",
//      ".bak", ".old", ".orig", ".dpkg-dist", ".dpkg-old", ".ucf-dist",
//      ".ucf-new", ".ucf-old", ".rpmnew", ".rpmorig", ".rpmsave", ".in", is a
//      candidate (once for each matching pattern);
//   2. the candidate of the highest priority wins (0 counts as 1), the first
//      registered among equals;
//   3. without candidates the same pass runs over the alias file-name
//      patterns; without any, the "fallback" lexer.
// Patterns are shell globs ("*", "?", "[...]", "\" quoting), case-sensitive,
// over the whole base name.
const Lexer& SelectLexer(std::string_view file_path);

// The same choice among lexers (in their order) instead of the shipped ones.
const Lexer& SelectLexerIn(std::span<const Lexer> lexers, std::string_view file_path);

// The plain-text lexer: its only state "root" gives Text tokens for runs of
// characters other than line feed and for each line feed.
const Lexer& FallbackLexer();

// Every shipped lexer, in registration order (the fallback is not among them).
std::span<const Lexer> ShippedLexers();

// The lexer's name ("Python", "fallback").
std::string_view LexerName(const Lexer& lexer);

// The lexer's file-name patterns (each a glob), in order; the alias patterns
// with alias = true.
size_t LexerPatternCount(const Lexer& lexer, bool alias);
std::string_view LexerPattern(const Lexer& lexer, bool alias, size_t i);

// The lexer's priority as its table gives it (0 when unset).
int LexerPriority(const Lexer& lexer);

// The lexer's state names, for tests that walk every state.
size_t LexerStateCount(const Lexer& lexer);
std::string_view LexerStateName(const Lexer& lexer, size_t i);

// True when glob (a shell pattern as above) matches the whole of name.
bool GlobMatch(std::string_view glob, std::string_view name);

}  // namespace murvex::syntax
