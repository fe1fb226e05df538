// The constant tables that describe a lexer: what the generator writes for
// every shipped lexer and what the engine runs. Plain aggregates with offsets
// into per-lexer arrays instead of pointers, so that the tables are constant
// data of the program image with few relocations and no constructors.
//
// Internal to syntax/: the public face of a lexer is syntax/lexer.h.
#pragma once

#include <cstdint>

namespace murvex::syntax {

// What a rule (or one group of a bygroups rule) makes of its match.
enum class ActionKind : uint8_t {
  kNone,      // the matched text is consumed without a token
  kToken,     // one token of `token` over the match (or the group)
  kByGroups,  // children [first, first + count) apply to groups 1, 2, ...
  kUsing,     // the text is lexed by lexer `lexer` (-1: the same lexer)
              // starting with the states [first, first + count) of ops;
              // with token 1, as if a line feed followed it
  kSkip,      // a bygroups child that gives no token (Pygments' None)
  kCallback,  // callback `lexer` (a Callback) with `token`, flag
              // `first` and second token `count`
};

// Python callbacks of Pygments lexers, carried as our own code
// (lexers/callbacks.cpp).
enum class Callback : int16_t {
  kYamlSomething,
  kYamlResetIndent,
  kYamlSaveIndent,
  kYamlSetIndent,
  kYamlSetBlockScalarIndent,
  kYamlBlockScalarEmptyLine,
  kYamlBlockScalarIndent,
  kYamlPlainScalarIndent,
  kRubyHeredoc,
  kMarkdownCodeBlock,
  kRstSourceCode,
  // Context and word-set callbacks (lexers/context_callbacks.cpp):
  kTerraformHeredoc,  // groups: <<-?, the name, the rest of the line
  kIndentation,       // pushes state `first` or the pending block's state
  kStartsBlock,       // `token`, and block state `first` for deeper lines
  kOpenBrace,         // BibTeX's entry brace, remembered
  kCloseBrace,        // Error when it does not close the remembered one
  kHaxePreproc,       // #if/#else/#end: stacks saved and restored; `first`
                      // the expression's state, `count` the #error message's
  kWordTokens,        // group 0 as the `to` of the first of retypes
                      // [first, first + count) holding its text, else `token`
  kXQuery,            // XQuery's: the program of ops [first, first + count)
  kPerl6Brackets,     // `token` up to the closer of the delimiter (group
                      // first & 0xff; adverbs: group first >> 8), brackets
                      // as opener-closer words of retype `count`
  kPerl6OpenBrace,    // braces counted when below state `first` ("token")
  kPerl6CloseBrace,
  kPerl6Embedded,     // code in a regex: pushes state `first` ("root")
  // The Lisp family's: Scheme's decimal numbers, Float when written with a point.
  kSchemeDecimal,
  // PostgreSQL's dollar-quoted strings, their body lexed in the language
  // that a LANGUAGE clause next to them names (lexers/postgres_language.cpp).
  kPostgresLanguage,
  // C-family and name-retyping lexers (lexers/snowball.cpp).
  kSnowballStringEscapes,
  kSnowballString,
  // Mail, HTTP and REBOL (lexers/hand_on.cpp): HTTP's headers (the content
  // type recorded) and body (all the rest handed to the lexer of its
  // content type); MIME's headers (the content-type and transfer-encoding
  // headers lexed from their own states and recorded), their content type,
  // and its body (the rest handed on, part by part for a multipart one);
  // a word given the token of the first pattern of the state `first` that
  // matches all of it, else `token`.
  kHttpHeader,
  kHttpContent,
  kMimeHeader,
  kMimeContentType,
  kMimeBody,
  kWordChain,
  // Csound: an opcode's name defined in the text, and a name: a built-in
  // opcode (the lexer's word set), a defined one, or a variable with its
  // type prefix.
  kCsoundOpcodeName,
  kCsoundName,
  // A code block whose groups [1, count] take the tokens of the actions
  // [first, first + count), but for the one of a kSkip action, which the
  // lexer that group `token` names lexes (String where none does).
  kCodeBlock,
  // Urbiscript's binary blob "\B(n)(" and n characters then ")" in a string.
  kUrbiBlob,
  // Slash's closing brace: `token`, then the top state popped when the
  // state under it is `first` (the end of an interpolation).
  kPopAbove,
  // Notmuch's part body: lexed by the lexer that a guess from its text
  // names (syntax/guess/), else as one Text (lexers/notmuch.cpp).
  kNotmuchCode,
};

struct ActionDef {
  ActionKind kind;
  int32_t token;   // TokenType for kToken; kUsing: 1 to lex the text as if a
                   // line feed followed it; a delegating lexer's one action:
                   // the TokenType its language lexer hands on
  int16_t lexer;   // kUsing: index into the shipped lexers, -1 for the same lexer
  uint16_t first;  // kByGroups: first child action; kUsing: first state op
  uint16_t count;  // kByGroups: number of children; kUsing: number of states (0: "root")
};

// State changes, as runs of ops: an op >= 0 pushes that state; kOpPushTop
// pushes a copy of the top state; an op < 0 pops -op states, keeping the
// bottom one.
inline constexpr int16_t kOpPushTop = INT16_MIN;

// Rules that the engine matches without PCRE2 where the text around decides
// them in ASCII (PCRE2 decides the rest). The data of each kind is made of
// the records of syntax/gen/fast_schema.py (fast_data.h in the build tree),
// which the generator packs and the engine reads.
enum class FastKind : uint8_t {
  kNone,
  // A list of words (ASCII word characters and spaces) as group 1, then \b;
  // the data: the words, each ended by '\n', in the order the pattern tries
  // them (the first that matches wins), lowercased for a caseless rule.
  // What may stand before the words:
  kWords,               // nothing
  kWordsNotAfterDot,    // (?<!\.)
  kWordsAfterBoundary,  // \b (every word then begins with a word character)
  // One character of a class, then any number of another (the same for a
  // repeat with +, none for a single character), without groups; the data:
  // a FastRun.
  kRun,
  // An optional line-start ^, runs of \s or of a class of ASCII literals
  // (each optionally a group, each unable to take what may follow it), then
  // an ASCII opener and anything up to the first ASCII closer after it, as a
  // group or not; no other groups. The data: a DelimitedHead, a
  // DelimitedRun for each run, the opener and the closer.
  kDelimited,
  // One of a few ASCII strings, the first in the pattern's order that the
  // text begins with (ASCII letters in either case for a caseless rule),
  // where every group is a part of the pattern's top-level sequence. The
  // data: a LiteralsHead, then for each string its length, its groups'
  // start and end offsets (a byte each) and its bytes, lowercased for a
  // caseless rule.
  kLiterals,
};

struct RuleDef {
  uint32_t pattern;      // offset of the PCRE2 pattern in the lexer's strings
  uint32_t pattern_len;  // its length in bytes
  uint32_t options;      // PCRE2 compile options besides the engine's own
  uint16_t action;       // index into the lexer's actions
  uint16_t ops_first;    // state change: ops [ops_first, ops_first + ops_count)
  uint16_t ops_count;
  // How the engine may match it itself, with the data of that kind at fast
  // in the lexer's strings.
  uint32_t fast = 0;
  uint32_t fast_len = 0;
  FastKind fast_kind = FastKind::kNone;
};

struct StateDef {
  uint32_t name;  // offset of the state's name in the lexer's strings
  uint16_t name_len;
  uint16_t rules_count;
  uint32_t rules_first;  // index into the lexer's rules
};

// What runs a lexer's tables: the machine alone, the machine with our own
// code for what the tables cannot express, or one of our own lexers
// (lexers/); chosen by the generator for lexers whose Pygments class
// carries Python code.
enum class LexerKind : uint8_t {
  kTable,         // the tables alone
  kRetype,        // table lexing, then names retyped from word sets
  kLuaNames,      // retyping, plus dotted names split around the dot
  kJson,          // a tokeniser of its own
  kDelegating,    // `root` lexes the text that `language` gives as Other
                  // (`language` starting in the states of the one action)
  kMakefile,      // directive and comment lines whole, the rest lexed by `root`
  kYaml,          // the tables, with the indentation context of YAML's callbacks
  kShellSession,  // prompt lines (state 0: the prompt, 1: a virtualenv prefix,
                  // 2: named after the continuation prompt) lexed by `root`
  // The Lisp family's: Shen's tables, then its symbols and declarations
  // retyped (lexers/shen_lexer.h) from the words of its retypes: 0 the
  // declarations, 1 the builtins anywhere, then the types of the symbols
  // after an opening parenthesis.
  kShen,
  // Console sessions.
  kConsole,  // lines taken by the rules of the states, the code lexed by `root`
  // C-family and name-retyping lexers.
  kTads3,  // the tables, then the tokens inside a false #if are Comment
  kInform6,  // the tables, then `in` a keyword in objectloop (x in y)
  kModula2,  // the tables, then names and lexemes retyped by the dialect: the
             // retype layer of dialect d is d (names) and 9 + d (lexemes)
  // Typographic Number Theory's tokeniser (lexers/tnt.h), the patterns of
  // rule names, line numbers and comments the rules of state 0.
  kTnt,
  // Hand-written tokenisers and template roots (lexers/hand_written.h,
  // lexers/splice.h):
  kErb,       // ERB's tags, the code between them lexed by `root` (Ruby)
  kDelphi,    // Delphi's scanner, its word sets as retypes
  kLiterate,  // literate code: `language` lexes the code, `root` (TeX) the
              // LaTeX around it
  kRobotFramework,  // Robot Framework's rows and cells
  // Raw token data (lexers/raw_token.h): each line the type it names.
  kRawToken,
};

// How a retype compares a token's text with its words.
enum class RetypeMatch : uint8_t {
  kWord,      // the text is one of the words
  kContains,  // the text holds the (one) word
  kLower,     // the text lowercased is one of the words
  kMember,    // the text lowercased, without trailing '=', is
  // The words are Vim's "abbreviation full-name" pairs, in their order; the
  // text is a command (option, event) when it begins with the abbreviation
  // of the pair it bisects to (or of the one before) and begins the full name.
  kVim,
  kAny,  // every text
};

// A token type retyped when its text matches a set of words. The rows of a
// lexer come in layers, each the retyping of one Python method that wraps
// the lexer below it: the first row of a layer that fits a token retypes
// it, and the next layer sees the type it gave. A `from` past every
// TokenType is one that the tables give only to be retyped: a Pygments type
// that shares our type with another one of the lexer's.
struct RetypeDef {
  int32_t from;    // TokenType to look for, or kRetypeAny
  int32_t to;      // TokenType given instead
  uint32_t words;  // offset of the words, each ended by '\n', sorted (kVim: in Pygments' order)
  uint32_t words_len;
  uint8_t layer = 0;  // rows of one layer are next to each other, in order
  RetypeMatch match = RetypeMatch::kWord;
};
// A token of any type; rows that only callbacks read (kWordTokens) have it
// too, in lexers that run no retyping.
inline constexpr int32_t kRetypeAny = -1;

struct LexerDef {
  const char* strings;  // all texts of this lexer
  const char* name;
  const char* filenames;        // glob patterns, each ended by '\n'
  const char* alias_filenames;  // the same for the alias pass
  const char* aliases;          // short names, each ended by '\n' (code blocks name them)
  int32_t priority;
  LexerKind kind;
  // Pygments' ExtendedRegexLexer: a rule without action does not move, and
  // the line feed of no rule is Text rather than TextWhitespace.
  bool extended;
  int16_t index;  // in the shipped lexers; -1 for lexers outside them
  const StateDef* states;
  uint16_t states_count;
  uint16_t root_state;   // where a line feed that no rule takes resets the stack
  uint16_t start_state;  // the state it starts in: root_state for all but a few
  const RuleDef* rules;
  const ActionDef* actions;
  const int16_t* ops;
  const RetypeDef* retypes;
  uint16_t retypes_count;
  int16_t root_lexer;      // kDelegating: the lexer of the surrounding text
  int16_t language_lexer;  // kDelegating: the lexer that runs first
};

}  // namespace murvex::syntax
