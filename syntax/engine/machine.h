// The engine (syntax/engine/): this machine, which runs a lexer's tables on
// PCRE2, with the prepared patterns (runtime.h), the interface of every
// lexer (stream_lexer.h, nest.h) and the work budget below.
//
// The lexing machine: Pygments' RegexLexer loop over one subject text. The
// subject may be the window of a longer text still being read (complete =
// false); a step that would need text beyond it says so instead of deciding,
// except that a rule handing its match to another lexer, and a heredoc's
// body, see at most kMaxLookAhead bytes ahead.
//
// The machine's rules come from the tables; Pygments' Python callbacks that
// some rules name are members of it too, defined in lexers/callbacks.cpp.
//
// Internal to syntax/ (tokenise.cpp, the lexers of lexers/).
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "syntax/engine/lexer_def.h"
#include "syntax/engine/nest.h"
#include "syntax/engine/runtime.h"
#include "syntax/engine/stream_lexer.h"
#include "syntax/token.h"

namespace murvex::syntax {

// The matching work of every machine of the run, in bytes scanned: a match
// that had to be tried again on more text charges what it had scanned, and
// one that ran into a PCRE2 limit charges kLimitWork. Ordinary text costs a
// few bytes of work for each byte; a rule that scans far ahead at every
// position (quadratic in the length of a line) costs far more. The token
// stream that drives a machine (one stream at a time) sets a limit that
// grows with the text it has read (tokenise.h) and gives the rest of its
// text as plain text past it; a machine lexing a complete text for another
// (using(), a delegated region) gives the rest of that text as Text.
struct MatchingWork {
  uint64_t spent = 0;
  uint64_t limit = UINT64_MAX;
  bool Exhausted() const { return spent > limit; }
};
MatchingWork& Work();
inline constexpr uint64_t kLimitWork = 2u << 20;

// The most lexers nested in one another through using() and code blocks;
// a region deeper than that is Text.
inline constexpr int kMaxDepth = 8;

class Machine final : public StreamLexer {
 public:
  // A machine for def starting with the state stack [root] (or the states
  // of ops [first, first + count) above root, as using(..., state=) gives).
  // depth counts nested lexers, to bound using(this) recursion; nest lexes
  // the regions handed to other lexers.
  Machine(const LexerDef* def, const Nest& nest, int depth = 0);
  void PushStates(const int16_t* ops, size_t count);

  // The subject: text[0, len); positions are offsets into it.
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  size_t pos() const override { return held_.empty() ? pos_ : held_.front().start; }
  // Moves the subject's origin forward by n bytes (text before it forgotten).
  void Rebase(size_t n) override {
    if (rest_) {
      const size_t own = std::min(n, rest_at_);
      if (n > own) rest_->Rebase(n - own);
      rest_at_ -= own;
    }
    pos_ -= n;
    for (Span& s : held_) s.start -= n;
    window_at_ = window_at_ >= n ? window_at_ - n : 0;
    seg_start_ = seg_start_ > n ? seg_start_ - n : 0;
    seg_end_ -= n;
  }

  // One match (or one recovery character) at pos(), its tokens appended to
  // out with starts offset by base.
  Result<Step> Run(std::vector<Span>& out, size_t base) override;

 private:
  void Emit(std::vector<Span>& out, TokenType t, size_t start, size_t len, size_t base) {
    if (len != 0) out.push_back({t, base + start, len});
  }
  Status EmitAction(const ActionDef& a, std::vector<Span>& out, size_t start, size_t end,
                    size_t base, const PCRE2_SIZE* ov, uint32_t pairs);
  Status SubLex(const ActionDef& a, std::vector<Span>& out, size_t start, size_t end, size_t base);
  void ApplyOps(const RuleDef& rule);
  // Callback a.lexer (lexers/callbacks.cpp); sets new_pos where it moves
  // the position.
  Status RunCallback(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                     std::vector<Span>& out, size_t base, size_t& new_pos);
  // Pushes state, forgetting old states when the stack is full.
  void PushState(uint16_t state);
  void PopStates(size_t n);
  // Makes the spans from index first cover [from, to) exactly once: gaps
  // become Text, overlaps and overhangs are cut.
  static void Cover(std::vector<Span>& out, size_t first, size_t from, size_t to, size_t base);
  // For lexers of LexerKind kRetype and kLuaNames: retypes the spans from
  // index from on.
  void Retype(std::vector<Span>& out, size_t from, size_t base);
  // What the lexer's own code does to the tokens of a step, from index first.
  void AfterTokens(std::vector<Span>& out, size_t first, size_t base) {
    if (def_->kind == LexerKind::kRetype || def_->kind == LexerKind::kLuaNames) {
      Retype(out, first, base);
    } else if (def_->kind == LexerKind::kTads3) {
      Tads3Conditionals(out, first, base);
    } else if (def_->kind == LexerKind::kInform6) {
      Inform6ObjectLoops(out, first, base);
    } else if (def_->kind == LexerKind::kModula2) {
      Modula2Dialect(out, first, base);
    }
  }

  const LexerDef* def_;
  const Nest& nest_;
  LexerRuntime* rt_;
  int depth_;
  std::vector<uint16_t> stack_;
  // How much of the subject from pos_ a match is shown: a match that runs
  // into that end is tried again on twice as much, so that a rule that
  // scans far ahead charges what it scanned (Work()). window_at_ is the
  // position it was grown for.
  static constexpr size_t kFirstWindow = 512;
  size_t window_ = kFirstWindow;
  size_t window_at_ = 0;
  // A run of ".+" longer than kRunPiece is given in pieces of that many
  // bytes, so that the first bytes of a long line come out before its end
  // is read; run_rule_ is the rule being continued (of the top state), or -1.
  static constexpr size_t kRunPiece = 64 * 1024;
  int32_t run_rule_ = -1;
  // Goes on with the run of run_rule_ from pos_ (in the segment).
  Step GoOnWithRun(std::vector<Span>& out, size_t base, size_t seg_end, bool open_end);
  // Whether rule (of the top state) is a run of ".+" that may come in pieces.
  bool InPieces(const RuleDef& rule) const;
  // The end of the run of characters other than line feed from pos_, looked
  // for up to one byte past a piece.
  size_t RunEnd(size_t seg_end) const;
  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = true;
  size_t pos_ = 0;
  int empty_run_ = 0;
  // The stretch of valid UTF-8 around pos_ that patterns see: from after the
  // last invalid byte before it to seg_end_, where checking stopped (at an
  // invalid byte when seg_invalid_, else at the end of what was checked).
  size_t seg_start_ = 0;
  size_t seg_end_ = 0;
  bool seg_invalid_ = false;
  // Match a rule of a FastKind (MatchWords: rule r of the top state) at
  // pos_ where ASCII decides it; end is the match's end on kYes.
  enum class FastMatch { kYes, kNo, kUndecided };
  // Rule r of the top state, of any FastKind: on kYes, ov holds the match
  // and its groups and rc their number, as PCRE2 would give them.
  FastMatch MatchFast(size_t r, const RuleDef& rule, size_t seg_end, bool open_end, size_t* ov,
                      int& rc);
  FastMatch MatchWords(size_t r, const RuleDef& rule, size_t seg_end, bool open_end, size_t& end);
  FastMatch MatchRun(const RuleDef& rule, size_t seg_end, bool open_end, size_t& end);
  // Fills ov with the match and its groups, and pairs with their count, on kYes.
  FastMatch MatchDelimited(const RuleDef& rule, size_t seg_end, bool open_end, size_t* ov,
                           uint32_t& pairs);
  FastMatch MatchLiterals(const RuleDef& rule, size_t seg_end, bool open_end, size_t* ov,
                          uint32_t& pairs);
#ifdef MURVEX_VERIFY_FAST_MATCHES
  // The check of the fuzz build and of fast_match_test: a decided fast
  // match is what PCRE2 says of the rule's pattern, match and groups; a
  // disagreement ends the process.
  void VerifyFastMatch(const pcre2_code* re, FastMatch m, const size_t* ov, int rc, size_t seg_end,
                       uint32_t flags);
#endif
  // Extends the checked stretch as far as the subject goes; true when pos_
  // lies inside it (false: pos_ is at an invalid byte or needs more text).
  bool Segment();
  pcre2_match_data* md_ = nullptr;

  // YAML's indentation context.
  std::vector<int> indent_stack_;
  int indent_ = -1;
  int next_indent_ = 0;
  int block_scalar_indent_ = -1;  // -1: none
  // Ruby's pending heredocs: whether the terminator may be indented, and it.
  std::vector<std::pair<bool, std::string>> heredocs_;
  // Set by the heredoc callback when a body may end past the window.
  bool heredoc_needs_more_ = false;

  // The context callbacks (lexers/context_callbacks.cpp).
  Status RunContextCallback(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                            std::vector<Span>& out, size_t base, size_t& new_pos);
  // The bodies of heredocs_ in the lines from new_pos, which each found
  // body's end moves on; clears them. Sets heredoc_needs_more_ when one may
  // end past the window.
  void HeredocBodies(std::vector<Span>& out, size_t base, size_t& new_pos);
  // Sass, Haml, Slim and Pug: the indentation of the last line (none
  // before the first), and the state and indentation of a block that
  // deeper lines continue (-1: none).
  std::string last_indentation_;
  bool has_last_indentation_ = false;
  int block_state_ = -1;
  std::string block_indentation_;
  // BibTeX: the brace that opened the entry, 0 for none.
  char opening_brace_ = 0;
  // Haxe: the stacks saved at each open #if, and the #if's past the bound
  // on what they save, which save nothing.
  std::vector<std::vector<uint16_t>> preproc_stacks_;
  size_t preproc_saved_ = 0;  // states held in preproc_stacks_
  size_t preproc_unsaved_ = 0;
  // XQuery: the states that closing brackets and tags go back to.
  std::vector<uint16_t> xquery_parse_;
  // Perl 6: the braces open in code embedded in a regex.
  int perl6_nesting_ = 0;
  // The end of a Perl 6 quote whose opening delimiter is text[ds, de),
  // with its adverbs (":to" makes it a heredoc); false when the end may
  // lie past the window.
  bool Perl6QuoteEnd(size_t ds, size_t de, std::string_view adverbs, uint16_t brackets,
                     size_t& end);
  Status RunXQuery(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                   std::vector<Span>& out, size_t base, size_t& new_pos);
  // PostgreSQL's dollar-quoted strings (lexers/postgres_language.cpp): the
  // callback, and whether the text after the string may still name its
  // language past the window.
  Status PostgresLanguage(const PCRE2_SIZE* ov, uint32_t pairs, std::vector<Span>& out,
                          size_t base, size_t& new_pos);
  bool language_needs_more_ = false;
  // Notmuch's part body (lexers/notmuch.cpp): group 1, lexed by the lexer
  // guessed from its text.
  Status NotmuchCode(const PCRE2_SIZE* ov, uint32_t pairs, std::vector<Span>& out, size_t base,
                     size_t& new_pos);
  // Snowball (lexers/snowball.cpp): the characters that start and end an
  // escape in a string, as `stringescapes` last set them.
  std::string snowball_start_ = "'", snowball_end_ = "'";
  // Lexes the string text [start, end) (up to and with its closing quote)
  // from its text, or from an escape when string_first is false.
  void SnowballString(size_t start, size_t end, bool string_first, std::vector<Span>& out,
                      size_t base, size_t& new_pos);
  // TADS 3 (lexers/tads3.cpp): the depth of #if inside a false #if 0 or
  // #if nil (0: not in one), whose tokens other than directives are Comment.
  int tads3_false_level_ = 0;
  void Tads3Conditionals(std::vector<Span>& out, size_t first, size_t base);
  // Inform 6 (lexers/inform6.cpp): `in` after a variable is a keyword when
  // the second token after it that is not Comment or Text is `)`
  // (objectloop (x in y)), an operator otherwise. The tokens from that `in`
  // on are held (starts of the subject) until the one after that second
  // token: i6_count_ significant tokens to go (-1: none held),
  // i6_last_paren_ whether the last one held is `)`. Past kMaxLookAhead
  // bytes held, `in` keeps its type.
  std::vector<Span> held_;
  int i6_count_ = -1;
  bool i6_last_paren_ = false;
  bool i6_prev_variable_ = false;
  void Inform6ObjectLoops(std::vector<Span>& out, size_t first, size_t base);
  // Gives the held tokens, their starts offset by base.
  void ReleaseHeld(std::vector<Span>& out, size_t base);
  // Modula-2 (lexers/modula2.cpp): the dialect (its index in the lexer's
  // list, 0 unknown), set once by the first tag comment that names one.
  uint8_t m2_dialect_ = 0;
  bool m2_dialect_set_ = false;
  void Modula2Dialect(std::vector<Span>& out, size_t first, size_t base);
  // Mail, HTTP, REBOL and Csound (lexers/hand_on.cpp). Mail and HTTP: what
  // the headers said, and the lexer that all text from rest_at_ on is
  // handed to once a body begins.
  Status RunHandOnCallback(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                           std::vector<Span>& out, size_t base, size_t& new_pos);
  Result<Step> RunRest(std::vector<Span>& out, size_t base);
  std::string content_type_;  // empty: none said
  std::string boundary_;
  std::string transfer_encoding_;
  std::unique_ptr<StreamLexer> rest_;
  size_t rest_at_ = 0;
  // Csound's opcodes defined so far.
  std::unordered_set<std::string> user_opcodes_;
  // Words given to word chains: the chains' patterns are JIT-compiled once
  // kHotChainWords have been, which repays compiling them.
  uint32_t chain_words_ = 0;
  static constexpr uint32_t kHotChainWords = 256;

 public:
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
};

#ifdef MURVEX_VERIFY_FAST_MATCHES
// The fast matches checked against PCRE2 so far, by whether the engine said
// yes or no (each one agreed: a disagreement ends the process).
struct FastMatchChecks {
  uint64_t yes = 0;
  uint64_t no = 0;
};
FastMatchChecks& VerifiedFastMatches();
#endif

// The length of the character at text[0, len): its UTF-8 sequence when
// valid, otherwise 1. 0 when the sequence may continue past len.
size_t CharLength(const char* text, size_t len, bool complete);

}  // namespace murvex::syntax
