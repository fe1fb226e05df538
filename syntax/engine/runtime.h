// The prepared side of a lexer: its states' compiled patterns and its word
// sets, built on first use and kept for the rest of the run.
//
// Internal to the engine. Not thread-safe: the program lexes on one thread.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "syntax/engine/lexer_def.h"
#include "syntax/token.h"

namespace murvex::syntax {

// The most characters that any shipped pattern looks behind its match start;
// the engine keeps this much text before its position (checked by a test
// that prepares every pattern).
inline constexpr size_t kMaxLookBehind = 255;

class LexerRuntime {
 public:
  // The runtime of def, created on first use.
  static LexerRuntime& For(const LexerDef* def);
  // Drops def's runtime, for tables that do not live for the whole run
  // (tests build their own).
  static void Forget(const LexerDef* def);

  const LexerDef* def() const { return def_; }

  // The compiled patterns of state s (one per rule, in order), compiled on
  // first use. Error: "the lexer cannot be prepared: LEXER state STATE rule
  // N: REASON".
  Result<const std::vector<pcre2_code*>*> State(size_t s);
  // The same once state s is prepared; nullptr before.
  const std::vector<pcre2_code*>* Prepared(size_t s) const { return states_[s].get(); }

  // Whether every pattern is also JIT-compiled: turning it on compiles the
  // states prepared so far, of every lexer, and those prepared later. JIT
  // compiling costs about seven times the decoding of a state, so lexing
  // leaves this off and compiles only the patterns that prove hot (Tried).
  static void SetJit(bool on);
  static bool Jit();

  // The rules of state s (which must have been prepared) whose match may
  // begin with byte b, in order: the offset in the pool of candidates of
  // the first, the list ended by kEndOfCandidates. Most rules fail on their
  // first byte, so a position tries only these; the list of a byte is made
  // on its first use in the state. The offset stays valid, the pool may
  // move: index it afresh after anything that can prepare more (a nested
  // lexing).
  size_t CandidatesAt(size_t s, unsigned char b) {
    int32_t& at = (*candidates_[s])[b];
    if (at < 0) at = static_cast<int32_t>(MakeCandidates(s, b));
    return static_cast<size_t>(at);
  }
  // The rule of the candidate at offset i.
  uint16_t Candidate(size_t i) const { return pool_[i].rule; }
  static constexpr uint16_t kEndOfCandidates = UINT16_MAX;
  // Whether the candidate at offset i can match only at a line start.
  bool AtLineStartOnly(size_t i) const { return pool_[i].line_start; }

  // Counts a try of the candidate at offset i of state s, a partial match
  // (a text not read to its end) or a complete one; its rule's pattern is
  // JIT-compiled for that kind of match once it has been tried often enough
  // to repay compiling it: the interpreted tries so far have cost about what
  // compiling costs, which grows with the pattern (a few hundred interpreted
  // tries cost about one compile of a small pattern). Each kind is compiled
  // on its own: a text still being read is matched partially, a complete
  // one not. A pattern that JIT cannot compile stays interpreted.
  void Tried(size_t s, size_t i, bool partial) {
    Heat& h = (*heat_[s])[pool_[i].rule];
    uint16_t& n = h.tries[partial];
    if (n < h.needed && ++n == h.needed) MakeHot(s, pool_[i].rule, partial);
  }
  // The fewest tries that make a pattern hot; a large pattern needs one
  // more for every kHotBytesPerTry bytes of its compiled form beyond
  // kHotTries of them.
  static constexpr uint16_t kHotTries = 100;
  // JIT-compiles rule r of state s for that kind of match now, whatever its
  // tries; a pattern already compiled for it is left as it is.
  void MakeHot(size_t s, size_t r, bool partial);
  static constexpr size_t kHotBytesPerTry = 4;

  // True when word fits retype r, compared as its match says.
  bool InWords(size_t r, std::string_view word);
  // Applies the lexer's retype rows of layers [first, last] to a token of
  // type t whose text is word.
  void Retype(TokenType& t, std::string_view word, uint8_t first, uint8_t last);

  // The words of word rule r of state s, made on first use.
  // FNV-1a: words are short, and std::hash costs several times as much.
  struct WordHash {
    size_t operator()(std::string_view w) const {
      uint64_t h = 14695981039346656037u;
      for (const char c : w) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
      return static_cast<size_t>(h);
    }
  };
  struct WordSet {
    // The longest word the engine matches itself; a set with a longer one
    // is left to PCRE2.
    static constexpr size_t kLongest = 63;
    std::unordered_map<std::string_view, uint32_t, WordHash>
        rank;  // word -> its place in the order
    size_t longest = 0;
    uint64_t lengths = 0;  // bit n set when a word has n bytes
    // What comes before the first space of each word that has one.
    std::unordered_set<std::string_view, WordHash> before_space;
  };
  const WordSet& RuleWords(size_t s, size_t r) {
    if (const auto& sets = rule_words_[s]) {
      if (const auto& set = (*sets)[r]) return *set;
    }
    return MakeRuleWords(s, r);
  }

  explicit LexerRuntime(const LexerDef* def);
  ~LexerRuntime();

 private:
  // The patterns of state s from the build's serialised ones; false when
  // there are none for it (or they do not fit the linked PCRE2).
  bool Decode(size_t s, std::vector<pcre2_code*>& out);

  // Appends the candidates of byte b in state s to the pool; their offset.
  size_t MakeCandidates(size_t s, unsigned char b);
  void MakeHeat(size_t s);
  const WordSet& MakeRuleWords(size_t s, size_t r);

  const LexerDef* def_;
  std::vector<std::unique_ptr<std::vector<pcre2_code*>>> states_;
  // Per retype: its words (kVim: its lines, in order), made on first use.
  struct RetypeWords {
    std::unordered_set<std::string_view> words;
    std::vector<std::string_view> lines;
  };
  std::vector<std::unique_ptr<RetypeWords>> words_;
  std::string folded_;  // a lowercased text being looked up
  // Per state: the word sets of its word rules, made on first use.
  std::vector<std::unique_ptr<std::vector<std::unique_ptr<WordSet>>>> rule_words_;
  // Per state: its rules' start maps (serialised.h), or nullptr when unknown.
  std::vector<const uint8_t*> maps_;
  // Per prepared state: each byte's offset into pool_, -1 until first use.
  std::vector<std::unique_ptr<std::array<int32_t, 256>>> candidates_;
  struct Entry {
    uint16_t rule;
    bool line_start;  // matches only at a line start
  };
  // Per prepared state and rule: its tries of each kind of match (complete,
  // partial), up to the number it needs to become hot.
  struct Heat {
    uint16_t tries[2];
    uint16_t needed;
  };
  std::vector<std::unique_ptr<std::vector<Heat>>> heat_;
  std::vector<Entry> pool_;
};

// The match context that every match runs under: PCRE2's match, depth and
// heap limits (a rule that hits one counts as not matching), and a JIT stack
// once JIT is on.
pcre2_match_context* MatchContext();
// Grows the JIT stack of MatchContext() for a match that ran out of it on a
// subject of len bytes from its start position: true when it grew, so that
// the match is worth trying again; false when it already is as large as
// such a subject may have (kJitStackPerByte for each byte, kJitStackMost in
// all), or no larger stack could be made.
bool GrowJitStack(size_t len);
inline constexpr size_t kJitStackPerByte = 64;
inline constexpr size_t kJitStackMost = size_t{1} << 30;

// The same limits, but a heap of only the interpreter's first block of
// backtracking frames, for a first, interpreted try of a pattern that is not
// compiled yet. A match that needs more (a long run of backtracking points,
// as a lazy repeat over a docstring makes) is cheaper compiled than growing
// the interpreter's frames by copying: that try is made again compiled, or,
// where JIT is not available, under MatchContext().
pcre2_match_context* FirstTryContext();

// The options every pattern is compiled with, beside its own.
uint32_t EngineCompileOptions();
// The PCRE2 compile options for a rule's option bits (kRuleCaseless, ...).
uint32_t PcreOptions(uint32_t rule_options);

inline constexpr uint32_t kRuleCaseless = 1;
inline constexpr uint32_t kRuleMultiline = 2;
inline constexpr uint32_t kRuleDotAll = 4;
inline constexpr uint32_t kRuleExtended = 8;

// Compiles one pattern as the engine does; the error text on failure.
Result<pcre2_code*> CompilePattern(std::string_view pattern, uint32_t rule_options);

}  // namespace murvex::syntax
