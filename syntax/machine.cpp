/*
 * Runs a lexer's state tables over a text with PCRE2, one step for each call of Run: the state on
 * top of the stack picks the rules, the first that matches at pos_ decides the tokens, then the
 * position and the stack move. EmitAction turns a match into tokens and may hand parts of it to
 * another lexer through SubLex and LexText; Retype then refines the new tokens. Offsets count from
 * text_, and base shifts them to the caller's in the spans given out.
 */
#include "syntax/machine.h"

#include <algorithm>

#include "syntax/native.h"
#include "syntax/registry.h"

namespace murvex::syntax {
namespace {

// Bounds that keep any input from running away: PCRE2's own limits on
// every match (a rule that hits one counts as not matching), a cap on the
// state stack, on empty matches in a row at one position, and on lexers
// nested through using().
constexpr uint32_t kMatchLimit = 2'000'000;
constexpr uint32_t kDepthLimit = 20'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
// ApplyOps drops a push on a stack this high, so a later pop takes off an older state.
constexpr size_t kMaxStack = 1024;
constexpr int kMaxEmptyRun = 64;
constexpr int kMaxDepth = 8;
constexpr uint32_t kOvectorPairs = 128;

}  // namespace

// The length in bytes of the UTF-8 character at text, 1 for a byte that begins none, 0 when the
// end of an incomplete text cuts it off. len must be at least 1. E2 82 with len 2 gives 0 while
// more may come and 1 once the text is complete.
size_t CharLength(const char* text, size_t len, bool complete) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char c = s[0];
  size_t n;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
  } else {
    return 1;
  }
  for (size_t i = 1; i < n; ++i) {
    if (i >= len) return complete ? 1 : 0;
    if ((s[i] & 0xC0) != 0x80) return 1;
  }
  // Overlong and surrogate forms are not characters either.
  if (n == 3 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))) return 1;
  // After F0 a byte below 90 is overlong; after F4 one of 90 or more lies past U+10FFFF.
  if (n == 4 && ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))) return 1;
  return n;
}

pcre2_match_context* Machine::MatchContext() {
  static pcre2_match_context* ctx = [] {
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(c, kMatchLimit);
    pcre2_set_depth_limit(c, kDepthLimit);
    pcre2_set_heap_limit(c, kHeapLimitKiB);
    return c;
  }();
  return ctx;
}

Machine::Machine(const LexerDef* def, int depth)
    : def_(def), rt_(&LexerRuntime::For(def)), depth_(depth) {
  stack_.push_back(def->root_state);
}

Machine::~Machine() {
  if (md_) pcre2_match_data_free(md_);
}

// Replaces the stack rather than adding to it, with the last op on top. An empty list keeps the
// root state that the constructor put there. The ops must be plain state numbers: the cast does
// not treat negative values as pops, as ApplyOps does.
void Machine::PushStates(const int16_t* ops, size_t count) {
  if (count == 0) return;
  stack_.clear();
  for (size_t i = 0; i < count; ++i) stack_.push_back(static_cast<uint16_t>(ops[i]));
}

void Machine::Emit(std::vector<Span>& out, TokenType t, size_t start, size_t len, size_t base) {
  if (len == 0) return;
  out.push_back({t, base + start, len});
}

// The part is lexed as a complete text of its own, so its patterns cannot see what lies before
// start or after end. The starting stack comes from this lexer's ops even when the target is
// another lexer.
bool Machine::SubLex(const ActionDef& a, std::vector<Span>& out, size_t start, size_t end,
                     size_t base) {
  if (end <= start) return true;
  const LexerDef* target = a.lexer < 0 ? def_ : kShippedLexers[a.lexer].def;
  if (depth_ >= kMaxDepth) {
    Emit(out, TokenType::Text, start, end - start, base);
    return true;
  }
  return LexText(target, def_->ops + a.first, a.count, text_ + start, end - start, out,
                 base + start, depth_ + 1, error_);
}

bool Machine::EmitAction(const ActionDef& a, std::vector<Span>& out, size_t start, size_t end,
                         size_t base, const PCRE2_SIZE* ov, uint32_t pairs) {
  switch (a.kind) {
    case ActionKind::kNone:
    case ActionKind::kSkip:
      return true;
    case ActionKind::kToken:
      Emit(out, static_cast<TokenType>(a.token), start, end - start, base);
      return true;
    case ActionKind::kUsing:
      return SubLex(a, out, start, end, base);
    case ActionKind::kByGroups: {
      // Groups in order, each clipped to what the ones before left, and the
      // text between them given as Text, so that the tokens cover the match
      // exactly once.
      size_t cursor = start;
      for (uint16_t i = 0; i < a.count; ++i) {
        const uint32_t g = i + 1u;
        if (g >= pairs || ov[2 * g] == PCRE2_UNSET) continue;
        const ActionDef& child = def_->actions[a.first + i];
        // Such a group leaves the cursor where it is, so its text goes out as Text with the next
        // gap.
        if (child.kind != ActionKind::kToken && child.kind != ActionKind::kUsing) continue;
        // For a match of 10 to 20 with token groups at 10-13, 11-12 and 15-20, the second is
        // skipped because it ends before the cursor at 13, and 13-15 goes out as Text.
        size_t gs = std::max<size_t>(ov[2 * g], cursor);
        const size_t ge = ov[2 * g + 1];
        if (ge <= gs) continue;
        if (gs > cursor) Emit(out, TokenType::Text, cursor, gs - cursor, base);
        if (child.kind == ActionKind::kToken) {
          Emit(out, static_cast<TokenType>(child.token), gs, ge - gs, base);
        } else if (!SubLex(child, out, gs, ge, base)) {
          return false;
        }
        cursor = ge;
      }
      if (cursor < end) Emit(out, TokenType::Text, cursor, end - cursor, base);
      return true;
    }
  }
  return true;
}

void Machine::ApplyOps(const RuleDef& rule) {
  for (uint16_t i = 0; i < rule.ops_count; ++i) {
    const int16_t op = def_->ops[rule.ops_first + i];
    if (op == kOpPushTop) {
      if (stack_.size() < kMaxStack) stack_.push_back(stack_.back());
    } else if (op >= 0) {
      if (stack_.size() < kMaxStack) stack_.push_back(static_cast<uint16_t>(op));
    } else {
      // The bottom state stays, so that stack_.back() is valid for the next step: a pop of 5 on a
      // stack of 3 removes 2.
      const size_t n = std::min<size_t>(static_cast<size_t>(-op), stack_.size() - 1);
      stack_.resize(stack_.size() - n);
    }
  }
}

void Machine::Retype(std::vector<Span>& out, size_t from, size_t base) {
  if (def_->native != NativeKind::kRetype && def_->native != NativeKind::kLuaNames) return;
  for (size_t i = from; i < out.size(); ++i) {
    Span& s = out[i];
    const std::string_view word(text_ + (s.start - base), s.len);
    for (uint16_t r = 0; r < def_->retypes_count; ++r) {
      const RetypeDef& rd = def_->retypes[r];
      if (static_cast<int32_t>(s.type) == rd.from && rt_->InWords(r, word)) {
        s.type = static_cast<TokenType>(rd.to);
        // The first entry that fits ends the search, so the new type is not looked up in its turn.
        break;
      }
    }
    if (def_->native == NativeKind::kLuaNames && s.type == TokenType::Name) {
      const size_t dot = word.find('.');
      if (dot != std::string_view::npos) {
        const Span whole = s;
        out[i] = {TokenType::Name, whole.start, dot};
        const Span rest[] = {{TokenType::Punctuation, whole.start + dot, 1},
                             {TokenType::Name, whole.start + dot + 1, whole.len - dot - 1}};
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::begin(rest),
                   std::end(rest));
        // Empty halves give no tokens.
        size_t j = i;
        for (size_t k = i; k < i + 3; ++k) {
          if (out[k].len != 0) out[j++] = out[k];
        }
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(j),
                  out.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        // Goes on after the last part kept, so only the first dot splits a name: "a.b.c" gives
        // "a", "." and "b.c".
        i = j - 1;
      }
    }
  }
}

Machine::Step Machine::Run(std::vector<Span>& out, size_t base) {
  if (pos_ >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
  Result<const std::vector<pcre2_code*>*> state = rt_->State(stack_.back());
  if (!state.ok()) {
    error_ = state.message();
    return Step::kError;
  }
  if (md_ == nullptr) md_ = pcre2_match_data_create(kOvectorPairs, nullptr);
  const StateDef& st = def_->states[stack_.back()];
  // On an incomplete text, a match that runs into the end is reported as partial even if it could
  // stop there, so a token that may go on in the next read is not cut short.
  const uint32_t flags = PCRE2_ANCHORED | (complete_ ? 0 : PCRE2_PARTIAL_HARD);
  const std::vector<pcre2_code*>& res = *state.value();
  for (size_t r = 0; r < res.size(); ++r) {
    const int rc = pcre2_match(res[r], reinterpret_cast<PCRE2_SPTR>(text_), len_, pos_, flags, md_,
                               MatchContext());
    // Later rules must not be tried yet: this one ranks before them and may still match once more
    // text is there.
    if (rc == PCRE2_ERROR_PARTIAL) return Step::kNeedMore;
    if (rc < 0) continue;  // no match, or a limit reached
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_);
    const size_t end = ov[1];
    const RuleDef& rule = def_->rules[st.rules_first + r];
    if (end == pos_) {
      // An empty match moves nothing: without a state change it would
      // repeat for ever, and state changes alone may cycle.
      if (rule.ops_count == 0 || ++empty_run_ > kMaxEmptyRun) continue;
    } else {
      // The 65th empty match in a row is passed over for the next rule; a match that moves starts
      // the count anew.
      empty_run_ = 0;
    }
    const size_t first = out.size();
    // rc is 0 when the pattern set more groups than md_ has room for, otherwise the highest group
    // set plus one.
    const uint32_t pairs = rc == 0 ? kOvectorPairs : static_cast<uint32_t>(rc);
    if (!EmitAction(def_->actions[rule.action], out, pos_, end, base, ov, pairs)) {
      return Step::kError;
    }
    Retype(out, first, base);
    pos_ = end;
    ApplyOps(rule);
    return Step::kProgress;
  }
  // No rule matched: a line feed resets the stack to "root", anything else
  // is one character of Error.
  empty_run_ = 0;
  if (text_[pos_] == '\n') {
    stack_.assign(1, def_->root_state);
    Emit(out, TokenType::TextWhitespace, pos_, 1, base);
    ++pos_;
    return Step::kProgress;
  }
  const size_t n = CharLength(text_ + pos_, len_ - pos_, complete_);
  if (n == 0) return Step::kNeedMore;
  Emit(out, TokenType::Error, pos_, n, base);
  pos_ += n;
  return Step::kProgress;
}

bool Machine::RunAll(std::vector<Span>& out, size_t base) {
  for (;;) {
    switch (Run(out, base)) {
      case Step::kProgress:
        break;
      case Step::kEnd:
      case Step::kNeedMore:  // cannot happen on a complete subject
        return true;
      case Step::kError:
        return false;
    }
  }
}

}  // namespace murvex::syntax
