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
              // starting with the states [first, first + count) of ops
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
  // Hand-written tokenisers and template roots.
  kSlashRightAngleBracket,
};

struct ActionDef {
  ActionKind kind;
  int32_t token;   // TokenType for kToken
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
  kMakefile,      // directive and comment lines whole, the rest lexed by `root`
  kYaml,          // the tables, with the indentation context of YAML's callbacks
  kShellSession,  // prompt lines (state 0: the prompt, 1: a virtualenv prefix,
                  // 2: named after the continuation prompt) lexed by `root`
  // Hand-written tokenisers and template roots (lexers/hand_written.h,
  // lexers/splice.h):
  kErb,       // ERB's tags, the code between them lexed by `root` (Ruby)
  kDelphi,    // Delphi's scanner, its word sets as retypes
  kLiterate,  // literate code: `language` lexes the code, `root` (TeX) the
              // LaTeX around it
  kRobotFramework,  // Robot Framework's rows and cells
};

// A token type retyped when its text is one of a set of words.
struct RetypeDef {
  int32_t from;    // TokenType to look for
  int32_t to;      // TokenType given instead
  uint32_t words;  // offset of the words, each ended by '\n', sorted
  uint32_t words_len;
};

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
  uint16_t root_state;
  const RuleDef* rules;
  const ActionDef* actions;
  const int16_t* ops;
  const RetypeDef* retypes;
  uint16_t retypes_count;
  int16_t root_lexer;      // kDelegating: the lexer of the surrounding text
  int16_t language_lexer;  // kDelegating: the lexer that runs first
};

}  // namespace murvex::syntax
