#include "syntax/engine/machine.h"

#include <cstddef>

#include <algorithm>
#include <array>
#include <cstring>

#include "syntax/gen/fast_data.h"

#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

// Bounds that keep any input from running away: PCRE2's own limits on
// every match (a rule that hits one counts as not matching), a cap on the
// state stack (PushState), on empty matches in a row at one position, and on lexers
// nested through using().
constexpr size_t kMaxStack = 1024;
constexpr int kMaxEmptyRun = 64;
constexpr uint32_t kOvectorPairs = 128;
constexpr uint64_t kHighBits = 0x8080808080808080u;
// A rule that scanned this many bytes for one match is JIT-compiled.
constexpr size_t kHotScan = 8 * 1024;

// Whether a rule with action a hands its match to another lexer (or to a
// callback that does): such a match is a region of any length, so it sees
// at most kMaxLookAhead bytes.
bool HandsOn(const LexerDef* def, const ActionDef& a) {
  auto region = [](const ActionDef& x) {
    return x.kind == ActionKind::kUsing ||
           (x.kind == ActionKind::kCallback &&
            (x.lexer == static_cast<int16_t>(Callback::kMarkdownCodeBlock) ||
             x.lexer == static_cast<int16_t>(Callback::kRstSourceCode) ||
             x.lexer == static_cast<int16_t>(Callback::kPostgresLanguage) ||
             x.lexer == static_cast<int16_t>(Callback::kNotmuchCode) ||
             x.lexer == static_cast<int16_t>(Callback::kCodeBlock)));
  };
  if (region(a)) return true;
  if (a.kind != ActionKind::kByGroups) return false;
  for (uint16_t i = 0; i < a.count; ++i) {
    if (region(def->actions[a.first + i])) return true;
  }
  return false;
}

}  // namespace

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
  if (n == 4 && ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))) return 1;
  return n;
}

Machine::Machine(const LexerDef* def, const Nest& nest, int depth)
    : def_(def), nest_(nest), rt_(&LexerRuntime::For(def)), depth_(depth) {
  stack_.push_back(def->start_state);
}

Machine::~Machine() {
  if (md_) pcre2_match_data_free(md_);
}

void Machine::PushStates(const int16_t* ops, size_t count) {
  if (count == 0) return;
  stack_.clear();
  for (size_t i = 0; i < count; ++i) stack_.push_back(static_cast<uint16_t>(ops[i]));
}

Status Machine::SubLex(const ActionDef& a, std::vector<Span>& out, size_t start, size_t end,
                       size_t base) {
  if (end <= start) return Status::Ok();
  const LexerDef* target = a.lexer < 0 ? def_ : ShippedDef(a.lexer);
  if (depth_ >= kMaxDepth) {
    Emit(out, TokenType::Text, start, end - start, base);
    return Status::Ok();
  }
  if (a.token == 1) {
    // Lexed as a line of its own: the tokens of the line feed are left out.
    std::string line(text_ + start, end - start);
    line.push_back('\n');
    const size_t first = out.size();
    if (Status s = nest_.LexText(target, def_->ops + a.first, a.count, line.data(), line.size(),
                                 out, base + start, depth_ + 1);
        !s.ok()) {
      return s;
    }
    const size_t stop = base + end;
    size_t kept = first;
    for (size_t i = first; i < out.size(); ++i) {
      Span sp = out[i];
      if (sp.start >= stop) continue;
      sp.len = std::min(sp.len, stop - sp.start);
      out[kept++] = sp;
    }
    out.resize(kept);
    return Status::Ok();
  }
  return nest_.LexText(target, def_->ops + a.first, a.count, text_ + start, end - start, out,
                       base + start, depth_ + 1);
}

Status Machine::EmitAction(const ActionDef& a, std::vector<Span>& out, size_t start, size_t end,
                           size_t base, const PCRE2_SIZE* ov, uint32_t pairs) {
  switch (a.kind) {
    case ActionKind::kNone:
    case ActionKind::kSkip:
    case ActionKind::kCallback:
      return Status::Ok();
    case ActionKind::kToken:
      Emit(out, static_cast<TokenType>(a.token), start, end - start, base);
      return Status::Ok();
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
        if (child.kind != ActionKind::kToken && child.kind != ActionKind::kUsing &&
            child.kind != ActionKind::kCallback) {
          continue;
        }
        size_t gs = std::max<size_t>(ov[2 * g], cursor);
        const size_t ge = ov[2 * g + 1];
        if (ge <= gs) continue;
        if (gs > cursor) Emit(out, TokenType::Text, cursor, gs - cursor, base);
        if (child.kind == ActionKind::kToken) {
          Emit(out, static_cast<TokenType>(child.token), gs, ge - gs, base);
        } else if (child.kind == ActionKind::kCallback) {
          // The callback sees the group as its whole match.
          const PCRE2_SIZE group_ov[2] = {gs, ge};
          size_t ignored = gs;
          if (Status s = RunCallback(child, group_ov, 1, out, base, ignored); !s.ok()) return s;
        } else if (Status s = SubLex(child, out, gs, ge, base); !s.ok()) {
          return s;
        }
        cursor = ge;
      }
      if (cursor < end) Emit(out, TokenType::Text, cursor, end - cursor, base);
      return Status::Ok();
    }
  }
  return Status::Ok();
}

void Machine::ApplyOps(const RuleDef& rule) {
  for (uint16_t i = 0; i < rule.ops_count; ++i) {
    const int16_t op = def_->ops[rule.ops_first + i];
    if (op == kOpPushTop) {
      PushState(stack_.back());
    } else if (op >= 0) {
      PushState(static_cast<uint16_t>(op));
    } else {
      const size_t n = std::min<size_t>(static_cast<size_t>(-op), stack_.size() - 1);
      stack_.resize(stack_.size() - n);
    }
  }
}

void Machine::Retype(std::vector<Span>& out, size_t from, size_t base) {
  for (size_t i = from; i < out.size(); ++i) {
    Span& s = out[i];
    const std::string_view word(text_ + (s.start - base), s.len);
    if (def_->kind != LexerKind::kLuaNames) {
      rt_->Retype(s.type, word, 0, UINT8_MAX);
      continue;
    }
    // Lua's own layer names its functions and splits a dotted name around
    // the dot; the layers of the lexers that wrap Lua's see the pieces.
    rt_->Retype(s.type, word, 0, 0);
    const size_t dot = s.type == TokenType::Name ? word.find('.') : std::string_view::npos;
    if (dot == std::string_view::npos) {
      rt_->Retype(s.type, word, 1, UINT8_MAX);
      continue;
    }
    const Span whole = s;
    Span pieces[] = {{TokenType::Name, whole.start, dot},
                     {TokenType::Punctuation, whole.start + dot, 1},
                     {TokenType::Name, whole.start + dot + 1, whole.len - dot - 1}};
    // Empty halves give no tokens.
    size_t n = 0;
    for (Span& p : pieces) {
      if (p.len == 0) continue;
      rt_->Retype(p.type, std::string_view(text_ + (p.start - base), p.len), 1, UINT8_MAX);
      pieces[n++] = p;
    }
    out[i] = pieces[0];
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, pieces + 1, pieces + n);
    i += n - 1;
  }
}

void Machine::Cover(std::vector<Span>& out, size_t first, size_t from, size_t to, size_t base) {
  // The callbacks follow the groups of Pygments' own patterns; should a
  // release change those, the text still comes out exactly once.
  std::vector<Span> fixed;
  size_t cursor = base + from;
  for (size_t i = first; i < out.size(); ++i) {
    Span s = out[i];
    const size_t end = std::min(s.start + s.len, base + to);
    if (end <= cursor) continue;
    if (s.start > cursor) fixed.push_back({TokenType::Text, cursor, s.start - cursor});
    s.start = std::max(s.start, cursor);
    s.len = end - s.start;
    fixed.push_back(s);
    cursor = end;
  }
  if (cursor < base + to) fixed.push_back({TokenType::Text, cursor, base + to - cursor});
  out.resize(first);
  out.insert(out.end(), fixed.begin(), fixed.end());
}

void Machine::PushState(uint16_t state) {
  // Lexers that push a state on every line (Sass, Haml) go deep in long
  // files, where only the top of the stack decides: a full stack forgets
  // its older half above the bottom state.
  if (stack_.size() >= kMaxStack) {
    stack_.erase(stack_.begin() + 1, stack_.begin() + 1 + kMaxStack / 2);
  }
  stack_.push_back(state);
}

void Machine::PopStates(size_t n) { stack_.resize(stack_.size() - std::min(n, stack_.size() - 1)); }

namespace {
constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return t;
}();
bool IsWordByte(unsigned char c) { return kWordBytes[c]; }
}  // namespace

Machine::FastMatch Machine::MatchRun(const RuleDef& rule, size_t seg_end, bool open_end,
                                     size_t& end) {
  const auto* s = reinterpret_cast<const unsigned char*>(text_);
  const auto* data = reinterpret_cast<const uint8_t*>(def_->strings + rule.fast);
  const uint8_t* first = data + offsetof(FastRun, first);
  const uint8_t* rest = data + offsetof(FastRun, rest);
  if (s[pos_] >= 0x80) return FastMatch::kUndecided;
  if (!InAsciiMap(first, s[pos_])) return FastMatch::kNo;
  size_t e = pos_ + 1;
  while (e < seg_end && s[e] < 0x80 && InAsciiMap(rest, s[e])) ++e;
  if (e == seg_end ? open_end : s[e] >= 0x80) {
    return FastMatch::kUndecided;  // what comes next may continue the run
  }
  end = e;
  return FastMatch::kYes;
}

Machine::FastMatch Machine::MatchDelimited(const RuleDef& rule, size_t seg_end, bool open_end,
                                           size_t* ov, uint32_t& pairs) {
  const auto* s = reinterpret_cast<const unsigned char*>(text_);
  const char* d = def_->strings + rule.fast;
  const auto head = ReadRecord<DelimitedHead>(d);
  d += sizeof head;
  if (head.line_start != 0 && pos_ != seg_start_ && s[pos_ - 1] != '\n') return FastMatch::kNo;
  uint32_t group = 1;
  size_t p = pos_;
  for (uint8_t i = 0; i < head.runs; ++i, d += sizeof(DelimitedRun)) {
    const auto run = ReadRecord<DelimitedRun>(d);
    const size_t start = p;
    const size_t limit = run.most == 255 ? seg_end : std::min(seg_end, p + run.most);
    while (p < limit && s[p] < 0x80 && InAsciiMap(run.chars.bits, s[p])) ++p;
    if (p < limit && s[p] >= 0x80 && (run.flags & 2) != 0) return FastMatch::kUndecided;
    if ((run.flags & 1) != 0) {
      ov[2 * group] = start;
      ov[2 * group + 1] = p;
      ++group;
    }
  }
  const auto opener_len = ReadRecord<Text>(d);
  const std::string_view opener(d + sizeof opener_len, opener_len.len);
  d += sizeof opener_len + opener_len.len;
  const auto closer_len = ReadRecord<Text>(d);
  const std::string_view closer(d + sizeof closer_len, closer_len.len);
  const std::string_view rest(text_ + p, seg_end - p);
  // A run cut by the end of the text read so far lands here too.
  if (!rest.starts_with(opener)) {
    return rest.size() < opener.size() && open_end && opener.starts_with(rest)
               ? FastMatch::kUndecided
               : FastMatch::kNo;
  }
  // Whatever lies between, line feeds and characters beyond ASCII included:
  // the closer is ASCII, so it cannot begin inside a character.
  const size_t at = rest.find(closer, opener.size());
  if (at == std::string_view::npos) return open_end ? FastMatch::kUndecided : FastMatch::kNo;
  const size_t end = p + at + closer.size();
  if (head.group != 0) {
    ov[2 * group] = p;
    ov[2 * group + 1] = end;
    ++group;
  }
  ov[0] = pos_;
  ov[1] = end;
  pairs = group;
  return FastMatch::kYes;
}

Machine::FastMatch Machine::MatchFast(size_t r, const RuleDef& rule, size_t seg_end, bool open_end,
                                      size_t* ov, int& rc) {
  uint32_t pairs = 0;
  FastMatch m;
  switch (rule.fast_kind) {
    case FastKind::kDelimited:
      m = MatchDelimited(rule, seg_end, open_end, ov, pairs);
      break;
    case FastKind::kLiterals:
      m = MatchLiterals(rule, seg_end, open_end, ov, pairs);
      break;
    default: {
      size_t end = 0;
      m = rule.fast_kind == FastKind::kRun ? MatchRun(rule, seg_end, open_end, end)
                                           : MatchWords(r, rule, seg_end, open_end, end);
      if (m == FastMatch::kYes) {
        pairs = rule.fast_kind == FastKind::kRun ? 1 : 2;  // the match, and a word as group 1
        ov[0] = ov[2] = pos_;
        ov[1] = ov[3] = end;
      }
    }
  }
  if (m == FastMatch::kYes) rc = static_cast<int>(pairs);
  return m;
}

#ifdef MURVEX_VERIFY_FAST_MATCHES
void Machine::VerifyFastMatch(const pcre2_code* re, FastMatch m, const size_t* ov, int rc,
                              size_t seg_end, uint32_t flags) {
  if (m == FastMatch::kUndecided) return;
  pcre2_match_data* md = pcre2_match_data_create(kOvectorPairs, nullptr);
  const int want =
      pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(text_ + seg_start_), seg_end - seg_start_,
                  pos_ - seg_start_, flags | PCRE2_NO_JIT, md, nullptr);
  bool same = m == FastMatch::kNo ? want == PCRE2_ERROR_NOMATCH : want == rc;
  const PCRE2_SIZE* raw = pcre2_get_ovector_pointer(md);
  for (int i = 0; same && m == FastMatch::kYes && i < 2 * rc; ++i) {
    same = raw[i] + seg_start_ == ov[i];
  }
  pcre2_match_data_free(md);
  if (!same) __builtin_trap();
  ++(m == FastMatch::kYes ? VerifiedFastMatches().yes : VerifiedFastMatches().no);
}

FastMatchChecks& VerifiedFastMatches() {
  static FastMatchChecks checks;
  return checks;
}
#endif

Machine::FastMatch Machine::MatchLiterals(const RuleDef& rule, size_t seg_end, bool open_end,
                                          size_t* ov, uint32_t& pairs) {
  const auto* s = reinterpret_cast<const unsigned char*>(text_) + pos_;
  const char* d = def_->strings + rule.fast;
  const auto head = ReadRecord<LiteralsHead>(d);
  d += sizeof head;
  const bool caseless = head.caseless != 0;
  const uint8_t groups = head.groups;
  const size_t avail = seg_end - pos_;
  for (uint8_t i = 0; i < head.strings; ++i) {
    const size_t len = ReadRecord<Text>(d).len;
    const auto* spans = reinterpret_cast<const uint8_t*>(d + sizeof(Text));
    const uint8_t* want = spans + 2 * groups;
    d = reinterpret_cast<const char*>(want + len);
    const size_t n = std::min(len, avail);
    size_t k = 0;
    if (caseless) {
      for (; k < n; ++k) {
        const unsigned char c = s[k];
        // A letter may match a character beyond ASCII (K, the Kelvin sign).
        if (c >= 0x80) return FastMatch::kUndecided;
        if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != want[k]) break;
      }
    } else {
      while (k < n && s[k] == want[k]) ++k;
    }
    if (k < n) continue;
    if (n < len) {
      if (open_end) return FastMatch::kUndecided;  // more text may complete it
      continue;
    }
    ov[0] = pos_;
    ov[1] = pos_ + len;
    for (uint8_t g = 0; g < groups; ++g) {
      ov[2 + 2 * g] = pos_ + spans[2 * g];
      ov[3 + 2 * g] = pos_ + spans[2 * g + 1];
    }
    pairs = 1 + groups;
    return FastMatch::kYes;
  }
  return FastMatch::kNo;
}

Machine::FastMatch Machine::MatchWords(size_t r, const RuleDef& rule, size_t seg_end, bool open_end,
                                       size_t& end) {
  const auto* s = reinterpret_cast<const unsigned char*>(text_);
  if (pos_ > seg_start_) {
    const unsigned char before = s[pos_ - 1];
    if (rule.fast_kind == FastKind::kWordsNotAfterDot && before == '.') return FastMatch::kNo;
    if (rule.fast_kind == FastKind::kWordsAfterBoundary) {
      if (before >= 0x80) return FastMatch::kUndecided;
      if (IsWordByte(before)) return FastMatch::kNo;
    }
  }
  const LexerRuntime::WordSet& words = rt_->RuleWords(stack_.back(), r);
  if (words.longest > LexerRuntime::WordSet::kLongest) return FastMatch::kUndecided;
  const bool caseless = (rule.options & kRuleCaseless) != 0;
  char lower[LexerRuntime::WordSet::kLongest];
  // text[pos_, e) as the words are kept (e - pos_ at most kLongest).
  auto key = [&](size_t e) {
    std::string_view word(text_ + pos_, e - pos_);
    if (!caseless) return word;
    for (size_t i = 0; i < word.size(); ++i) {
      const char c = word[i];
      lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return std::string_view(lower, word.size());
  };
  // The rank of text[pos_, e) among the words, or UINT32_MAX.
  auto rank = [&](size_t e) {
    if ((words.lengths & (uint64_t{1} << (e - pos_))) == 0) return UINT32_MAX;
    const auto it = words.rank.find(key(e));
    return it == words.rank.end() ? UINT32_MAX : it->second;
  };
  // The run of word characters here is the one candidate, since a word
  // must end where a boundary is: unless a space follows the run and a word
  // goes on with one after it.
  const size_t limit = std::min(seg_end, pos_ + words.longest + 1);
  size_t e = pos_;
  while (e < limit && IsWordByte(s[e])) ++e;
  if (words.before_space.empty() || e == limit || s[e] != ' ' ||
      words.before_space.count(key(e)) == 0) {
    if (e == pos_) {
      // A character beyond ASCII here may be the caseless match of a letter.
      return caseless && s[e] >= 0x80 ? FastMatch::kUndecided : FastMatch::kNo;
    }
    if (e - pos_ > words.longest) return FastMatch::kNo;  // every word ends inside the run
    if (e == seg_end) {
      if (open_end) return FastMatch::kUndecided;  // more text may continue the word
    } else if (s[e] >= 0x80) {
      // Whether that character continues the word (or, caseless, matches a
      // letter of a longer word) is PCRE2's to say.
      return caseless || rank(e) != UINT32_MAX ? FastMatch::kUndecided : FastMatch::kNo;
    }
    if (rank(e) == UINT32_MAX) return FastMatch::kNo;
    end = e;
    return FastMatch::kYes;
  }
  // Of the words that the text begins with and that end at a word
  // boundary, the first in the pattern's order.
  uint32_t best = UINT32_MAX;
  for (e = pos_ + 1; e <= std::min(seg_end, pos_ + words.longest); ++e) {
    const unsigned char last = s[e - 1];
    if (last >= 0x80) {
      // In no word; but a caseless ASCII letter also matches some
      // characters beyond ASCII.
      if (caseless) return FastMatch::kUndecided;
      break;
    }
    if (!IsWordByte(last) && last != ' ') break;  // in no word
    bool next_is_word = false;                    // the end of the subject counts as no word
    if (e < seg_end) {
      const unsigned char next = s[e];
      if (next >= 0x80) {
        if (rank(e) != UINT32_MAX) return FastMatch::kUndecided;
        continue;
      }
      next_is_word = IsWordByte(next);
    } else if (open_end) {
      return FastMatch::kUndecided;
    }
    if (IsWordByte(last) == next_is_word) continue;  // no boundary here
    const uint32_t k = rank(e);
    if (k < best) {
      best = k;
      end = e;
    }
  }
  return best == UINT32_MAX ? FastMatch::kNo : FastMatch::kYes;
}

bool Machine::Segment() {
  if (seg_invalid_ && pos_ > seg_end_) {
    // Past the invalid byte: a new stretch starts here.
    seg_start_ = seg_end_ = pos_;
    seg_invalid_ = false;
  }
  if (seg_end_ < pos_) seg_end_ = pos_;
  const auto* s = reinterpret_cast<const unsigned char*>(text_);
  while (!seg_invalid_ && seg_end_ < len_) {
    // Runs of ASCII, the bulk of source text, eight bytes at a time.
    uint64_t word;
    if (len_ - seg_end_ >= 8 && (std::memcpy(&word, s + seg_end_, 8), word & kHighBits) == 0) {
      seg_end_ += 8;
      continue;
    }
    if (s[seg_end_] < 0x80) {
      ++seg_end_;
      continue;
    }
    const size_t n = CharLength(text_ + seg_end_, len_ - seg_end_, complete_);
    if (n == 0) break;  // a character cut by the end of the text read so far
    if (n == 1) {
      seg_invalid_ = true;
      break;
    }
    seg_end_ += n;
  }
  return pos_ < std::min(seg_end_, len_);
}

MatchingWork& Work() {
  static MatchingWork work;
  return work;
}

bool Machine::InPieces(const RuleDef& rule) const {
  // "." is any character but a line feed, and the invalid bytes that end a
  // segment end the run as they end the match.
  return rule.fast_kind == FastKind::kRun && rule.pattern_len == 2 &&
         std::memcmp(def_->strings + rule.pattern, ".+", 2) == 0 &&
         (rule.options & kRuleDotAll) == 0 &&
         def_->actions[rule.action].kind == ActionKind::kToken &&
         def_->kind != LexerKind::kRetype && def_->kind != LexerKind::kLuaNames &&
         def_->kind != LexerKind::kTads3 && def_->kind != LexerKind::kInform6 &&
         def_->kind != LexerKind::kModula2;
}

size_t Machine::RunEnd(size_t seg_end) const {
  const size_t stop = std::min(seg_end, pos_ + kRunPiece + 1);
  const void* nl = std::memchr(text_ + pos_, '\n', stop - pos_);
  return nl == nullptr ? stop : static_cast<size_t>(static_cast<const char*>(nl) - text_);
}

Machine::Step Machine::GoOnWithRun(std::vector<Span>& out, size_t base, size_t seg_end,
                                   bool open_end) {
  const RuleDef& rule = def_->rules[run_rule_];
  const auto type = static_cast<TokenType>(def_->actions[rule.action].token);
  const size_t end = RunEnd(seg_end);
  if (end - pos_ > kRunPiece) {
    // A piece, cut before a character; the run goes on after it.
    size_t cut = pos_ + kRunPiece;
    while ((static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    Emit(out, type, pos_, cut - pos_, base);
    pos_ = cut;
    return Step::kProgress;
  }
  if (end == seg_end && open_end) return Step::kNeedMore;  // the run may go on
  run_rule_ = -1;
  Emit(out, type, pos_, end - pos_, base);
  empty_run_ = 0;
  pos_ = end;
  if (rule.ops_count != 0) ApplyOps(rule);
  return Step::kProgress;
}

Result<Machine::Step> Machine::Run(std::vector<Span>& out, size_t base) {
  // A body handed to another lexer (HTTP, MIME) takes all the rest.
  if (rest_) return RunRest(out, base);
  if (pos_ >= len_) {
    if (!complete_) return Step::kNeedMore;
    if (held_.empty()) return Step::kEnd;
    ReleaseHeld(out, base);
    return Step::kProgress;
  }
  const std::vector<pcre2_code*>* prepared = rt_->Prepared(stack_.back());
  if (prepared == nullptr) {
    Result<const std::vector<pcre2_code*>*> state = rt_->State(stack_.back());
    if (!state.ok()) {
      return state.status();
    }
    prepared = state.value();
  }
  if (md_ == nullptr) md_ = pcre2_match_data_create(kOvectorPairs, nullptr);
  const StateDef& st = def_->states[stack_.back()];
  const bool in_segment = Segment();
  // The segment ends where the subject does (not at an invalid byte): more
  // text may still change a match.
  const bool open_text = !complete_ && !(seg_invalid_ && seg_end_ <= len_);
  const size_t text_end = std::min(seg_end_, len_);
  if (!in_segment && open_text) return Step::kNeedMore;
  if (run_rule_ >= 0 && in_segment) return GoOnWithRun(out, base, text_end, open_text);
  run_rule_ = -1;
  // Matches see the subject up to the window's end, which counts as text
  // still to come (an open end) when the text goes on past it. So does
  // the end of a complete text, until a match runs into it (final): one
  // kind of match, compiled once, serves nearly every match of a text.
  if (window_at_ != pos_) {
    window_at_ = pos_;
    window_ = kFirstWindow;
  }
  size_t seg_end;
  bool open_end, cut, final = false;
  uint32_t flags;
  auto set_window = [&] {
    seg_end = text_end;
    cut = text_end - pos_ > window_;
    if (cut) {
      seg_end = pos_ + window_;
      // Not inside a character.
      while ((static_cast<unsigned char>(text_[seg_end]) & 0xC0) == 0x80) --seg_end;
    }
    open_end = cut || open_text || !final;
    flags = PCRE2_NO_UTF_CHECK | (open_end ? PCRE2_PARTIAL_HARD : 0);
  };
  set_window();
  const std::vector<pcre2_code*>& res = *prepared;
  PCRE2_SIZE ov[2 * kOvectorPairs];
  const auto here = static_cast<unsigned char>(in_segment ? text_[pos_] : 0);
  // Only the rules whose match can begin with this byte are tried: most
  // rules fail on their first byte, and a call costs more than the test.
  const size_t candidates = in_segment ? rt_->CandidatesAt(stack_.back(), here) : 0;
  for (size_t c = candidates; in_segment; ++c) {
    const uint16_t r = rt_->Candidate(c);
    if (r == LexerRuntime::kEndOfCandidates) break;
    if (rt_->AtLineStartOnly(c) && pos_ != seg_start_ && text_[pos_ - 1] != '\n') continue;
    const RuleDef& rule = def_->rules[st.rules_first + r];
    // A region for another lexer sees as far as its look-ahead goes: one
    // that goes on past it counts as no match, unless the rule hands on its
    // whole match, which is then handed on in pieces of whole lines.
    size_t rule_end = seg_end;
    bool rule_open = open_end;
    uint32_t rule_flags = flags;
    const bool capped = seg_end - pos_ > kMaxLookAhead && HandsOn(def_, def_->actions[rule.action]);
    if (capped) {
      rule_end = pos_ + kMaxLookAhead;
      while ((static_cast<unsigned char>(text_[rule_end]) & 0xC0) == 0x80) --rule_end;
      rule_open = true;
      rule_flags |= PCRE2_PARTIAL_HARD;
    }
    int rc = -1;
    if (rule.fast_kind != FastKind::kNone) {
      const FastMatch m = MatchFast(r, rule, rule_end, rule_open, ov, rc);
#ifdef MURVEX_VERIFY_FAST_MATCHES
      VerifyFastMatch(res[r], m, ov, rc, rule_end, rule_flags);
#endif
      if (m == FastMatch::kNo) continue;
      // A run that reaches the window's end may be a long line of plain text.
      if (m == FastMatch::kUndecided && cut && InPieces(rule) &&
          RunEnd(text_end) - pos_ > kRunPiece) {
        run_rule_ = static_cast<int32_t>(st.rules_first + r);
        return GoOnWithRun(out, base, text_end, open_text);
      }
    }
    if (rc < 0) {
      // Compiled code is entered directly, without pcre2_match's checks of
      // what is known here (they cost as much as the match itself); a
      // pattern not JIT-compiled (not hot yet, or JIT failed) says so and
      // is interpreted.
      rt_->Tried(stack_.back(), c, rule_open);
      const auto subject = reinterpret_cast<PCRE2_SPTR>(text_ + seg_start_);
      const size_t len = rule_end - seg_start_, at = pos_ - seg_start_;
      rc = pcre2_jit_match(res[r], subject, len, at, rule_flags, md_, MatchContext());
      if (rc == PCRE2_ERROR_JIT_BADOPTION) {
        rc = pcre2_match(res[r], subject, len, at, rule_flags, md_, FirstTryContext());
        if (rc == PCRE2_ERROR_HEAPLIMIT) {
          rt_->MakeHot(stack_.back(), r, rule_open);
          rc = pcre2_jit_match(res[r], subject, len, at, rule_flags, md_, MatchContext());
          if (rc == PCRE2_ERROR_JIT_BADOPTION) {
            rc = pcre2_match(res[r], subject, len, at, rule_flags, md_, MatchContext());
          }
        }
      }
      // A long token matched by a repeated group needs stack in
      // proportion to its length.
      while (rc == PCRE2_ERROR_JIT_STACKLIMIT && GrowJitStack(len - at)) {
        rc = pcre2_jit_match(res[r], subject, len, at, rule_flags, md_, MatchContext());
      }
      if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        rc = pcre2_match(res[r], subject, len, at, rule_flags | PCRE2_NO_JIT, md_, MatchContext());
      }
      if (rc == PCRE2_ERROR_PARTIAL && capped) {
        const ActionDef& action = def_->actions[rule.action];
        const bool notmuch = action.kind == ActionKind::kCallback &&
                             action.lexer == static_cast<int16_t>(Callback::kNotmuchCode);
        if (action.kind != ActionKind::kUsing && !notmuch) continue;
        const auto* nl = static_cast<const char*>(memrchr(text_ + pos_, '\n', rule_end - pos_));
        const size_t end = nl ? static_cast<size_t>(nl - text_) + 1 : rule_end;
        const size_t first = out.size();
        // A Notmuch body is its group 1: the piece is both.
        const PCRE2_SIZE piece[4] = {pos_, end, pos_, end};
        size_t piece_end = end;
        if (Status s = notmuch ? NotmuchCode(piece, 2, out, base, piece_end)
                               : SubLex(action, out, pos_, end, base);
            !s.ok()) {
          return s;
        }
        AfterTokens(out, first, base);
        empty_run_ = 0;
        pos_ = end;
        return Step::kProgress;
      }
      if (rc == PCRE2_ERROR_PARTIAL) {
        // The match ran into the end of what it was shown: it is tried
        // again on more, and what it scanned is work done again.
        Work().spent += seg_end - pos_;
        // Scanning this far interpreted costs about what compiling costs.
        const bool far = seg_end - pos_ >= kHotScan;
        if (far) rt_->MakeHot(stack_.back(), r, true);
        if (cut) {
          window_ *= 2;
        } else if (open_text) {
          return Step::kNeedMore;
        } else {
          final = true;  // the end of the text: the match is decided there
          if (far) rt_->MakeHot(stack_.back(), r, false);
        }
        set_window();
        --c;  // the same rule again; those before it are decided
        continue;
      }
      if (rc < 0) {
        // No match, or a limit reached: a limit costs as much work as
        // reaching it may take, so a rule that reaches one at every
        // position soon exhausts the budget.
        if (rc != PCRE2_ERROR_NOMATCH) Work().spent += kLimitWork;
        continue;
      }
      // Offsets of the subject, not of the segment.
      const PCRE2_SIZE* raw = pcre2_get_ovector_pointer(md_);
      const uint32_t n = rc == 0 ? kOvectorPairs : static_cast<uint32_t>(rc);
      for (uint32_t i = 0; i < 2 * n; ++i) {
        ov[i] = raw[i] == PCRE2_UNSET ? PCRE2_UNSET : raw[i] + seg_start_;
      }
    }
    const ActionDef& action = def_->actions[rule.action];
    const uint32_t pairs = rc == 0 ? kOvectorPairs : static_cast<uint32_t>(rc);
    if (action.kind == ActionKind::kCallback) {
      // The callback moves the position (or not) and may change the stack.
      const size_t depth_before = stack_.size();
      const uint16_t top_before = stack_.back();
      const size_t first = out.size();
      size_t new_pos = pos_;
      if (Status s = RunCallback(action, ov, pairs, out, base, new_pos); !s.ok()) {
        return s;
      }
      if (heredoc_needs_more_ || language_needs_more_) {
        heredoc_needs_more_ = language_needs_more_ = false;
        out.resize(first);
        return Step::kNeedMore;
      }
      if (rest_) {
        // A body begins: the rest of the text is handed on from new_pos.
        Cover(out, first, pos_, new_pos, base);
        pos_ = rest_at_ = new_pos;
        return Step::kProgress;
      }
      const bool moved = new_pos != pos_ || stack_.size() != depth_before ||
                         stack_.back() != top_before || rule.ops_count != 0;
      if (!moved || (new_pos == pos_ && ++empty_run_ > kMaxEmptyRun)) {
        out.resize(first);
        continue;
      }
      Cover(out, first, pos_, new_pos, base);
      if (new_pos != pos_) empty_run_ = 0;
      pos_ = new_pos;
      ApplyOps(rule);
      return Step::kProgress;
    }
    // A rule without action of an extended lexer consumes nothing.
    const size_t end =
        def_->extended && action.kind == ActionKind::kNone ? pos_ : static_cast<size_t>(ov[1]);
    if (end == pos_) {
      // An empty match moves nothing: without a state change it would
      // repeat for ever, and state changes alone may cycle.
      if (rule.ops_count == 0 || ++empty_run_ > kMaxEmptyRun) continue;
    } else {
      empty_run_ = 0;
    }
    const size_t first = out.size();
    if (action.kind == ActionKind::kToken) {
      Emit(out, static_cast<TokenType>(action.token), pos_, end - pos_, base);
    } else if (Status s = EmitAction(action, out, pos_, end, base, ov, pairs); !s.ok()) {
      return s;
    }
    AfterTokens(out, first, base);
    pos_ = end;
    if (rule.ops_count != 0) ApplyOps(rule);
    return Step::kProgress;
  }
  // No rule matched: a line feed resets the stack to "root", anything else
  // is one character of Error. A lexer that retypes sees those tokens too.
  empty_run_ = 0;
  const size_t first = out.size();
  size_t n = 1;
  if (text_[pos_] == '\n') {
    stack_.assign(1, def_->root_state);
    Emit(out, def_->extended ? TokenType::Text : TokenType::TextWhitespace, pos_, 1, base);
  } else {
    n = CharLength(text_ + pos_, len_ - pos_, complete_);
    if (n == 0) return Step::kNeedMore;
    Emit(out, TokenType::Error, pos_, n, base);
  }
  AfterTokens(out, first, base);
  pos_ += n;
  return Step::kProgress;
}

Result<Machine::Step> Machine::RunRest(std::vector<Span>& out, size_t base) {
  rest_->SetSubject(text_ + rest_at_, len_ - rest_at_, complete_);
  const Result<Step> step = rest_->Run(out, base + rest_at_);
  pos_ = rest_at_ + rest_->pos();
  return step;
}

}  // namespace murvex::syntax
