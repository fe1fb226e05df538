#include "syntax/lexers/splice.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>

#include "syntax/engine/machine.h"
#include "syntax/engine/runtime.h"
#include "syntax/lexers/python_space.h"
#include "syntax/lexers/strip.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The common part: the queues of own and handed-on tokens, the joined text
// and the inner lexer over it. Offsets are those of the whole text (and of
// the whole joined text), not of the window, so that queued tokens need no
// moving when the window is rebased.
class Splicer : public StreamLexer {
 public:
  ~Splicer() override {
    if (md_) pcre2_match_data_free(md_);
  }
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override;
  size_t pos() const override;
  void Rebase(size_t n) override {
    origin_ += n;
    RebaseTaker(n);
  }

 protected:
  Splicer(const LexerDef* inner, const Nest& nest, int depth)
      : nest_(nest), depth_(depth), inner_def_(inner) {}

  // Takes the next part of the subject, calling Own and Hand for it in
  // order. kNeedMore when a longer window is needed, kEnd at the end of a
  // complete subject.
  virtual Result<Step> Take() = 0;
  // The first offset that Take still needs.
  virtual size_t TakePos() const { return line_; }
  virtual void RebaseTaker(size_t) {}

  void Own(TokenType t, size_t start, size_t len) {
    if (len != 0) own_.push_back({t, start, len});
  }
  // Hands text[start, start + len) on to the inner lexer.
  void Hand(size_t start, size_t len);
  // Ends the text handed on so far: the inner lexer lexes it to its end,
  // and text handed on later is lexed afresh.
  void EndHanded() {
    if (inner_) inner_complete_ = true;
  }
  const char* At(size_t offset) const { return text_ + (offset - origin_); }

  // For lexers that take whole lines: the line from line_ to end (its line
  // feed included; the last line of a complete text may lack one). Take
  // moves line_ to end once it has taken the line.
  Step NextLine(size_t& end);
  // True when re matches at the start of line (as far as it is valid UTF-8).
  bool MatchesAtStart(pcre2_code* re, std::string_view line);

  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = false;
  size_t origin_ = 0;  // the offset of text_[0]
  const Nest& nest_;
  int depth_;
  size_t line_ = 0;
  pcre2_match_data* md_ = nullptr;
  // The states the inner lexer starts from (none: "root").
  const int16_t* inner_ops_ = nullptr;
  size_t inner_ops_count_ = 0;

 private:
  struct Piece {
    size_t joined;  // its offset in the joined text
    size_t start;   // and in the text
    size_t len;
  };
  // The offset in the text of joined offset j, which a piece holds.
  size_t Map(size_t j) const;
  // Before this offset of the text no handed-on token is still to come
  // (kNone: none before all text not yet taken).
  size_t Bound() const;
  // Moves what can go from the queues to out, with starts at base.
  void Emit(std::vector<Span>& out, size_t base);
  Result<Step> RunInner();
  // An inner lexer that needed more is run again once the joined text has
  // grown by as much as it had looked at in vain, so that a match waiting
  // for its end costs a bounded number of tries per byte.
  bool InnerMayGoOn() const {
    if (waited_end_ == kNone) return true;
    const size_t grown = joined_origin_ + joined_.size() - waited_end_;
    return grown > 0 && grown >= waited_end_ - waited_pos_;
  }

  const LexerDef* inner_def_;
  std::unique_ptr<StreamLexer> inner_;
  std::string joined_;
  size_t joined_origin_ = 0;
  // Where the joined text ended, and the inner lexer stood, when it last
  // needed more (kNone: it has not).
  size_t waited_end_ = kNone;
  size_t waited_pos_ = 0;
  bool inner_complete_ = false;
  bool taken_all_ = false;
  size_t scanned_ = 0;  // no line feed from line_ up to here
  std::deque<Piece> pieces_;
  std::deque<Span> own_, handed_;
  std::vector<Span> scratch_;
};

void Splicer::Hand(size_t start, size_t len) {
  if (len == 0) return;
  if (!inner_) {
    inner_ = nest_.NewLexer(inner_def_, inner_ops_, inner_ops_count_, depth_ + 1);
    joined_.clear();
    joined_origin_ = 0;
    waited_end_ = kNone;
    pieces_.clear();
  }
  if (!pieces_.empty() && pieces_.back().start + pieces_.back().len == start) {
    pieces_.back().len += len;
  } else {
    pieces_.push_back({joined_origin_ + joined_.size(), start, len});
  }
  joined_.append(At(start), len);
}

size_t Splicer::Map(size_t j) const {
  for (const Piece& p : pieces_) {
    if (j < p.joined + p.len) return p.start + (j - p.joined);
  }
  return kNone;
}

size_t Splicer::Bound() const {
  if (!inner_) return kNone;
  const size_t j = joined_origin_ + inner_->pos();
  return j < joined_origin_ + joined_.size() ? Map(j) : kNone;
}

void Splicer::Emit(std::vector<Span>& out, size_t base) {
  const size_t bound = Bound();
  for (;;) {
    const size_t next_handed = handed_.empty() ? bound : handed_.front().start;
    std::deque<Span>* from = nullptr;
    if (!own_.empty() && own_.front().start <= next_handed) {
      from = &own_;
    } else if (!handed_.empty() && (own_.empty() || handed_.front().start < own_.front().start)) {
      from = &handed_;
    } else {
      return;
    }
    const Span& s = from->front();
    out.push_back({s.type, base + (s.start - origin_), s.len});
    from->pop_front();
  }
}

Result<StreamLexer::Step> Splicer::RunInner() {
  inner_->SetSubject(joined_.data(), joined_.size(), inner_complete_);
  scratch_.clear();
  const Result<Step> ran = inner_->Run(scratch_, joined_origin_);
  // Each token mapped back, split where a piece ends.
  size_t k = 0;
  for (const Span& s : scratch_) {
    size_t j = s.start;
    const size_t end = s.start + s.len;
    while (j < end) {
      while (k < pieces_.size() && pieces_[k].joined + pieces_[k].len <= j) ++k;
      if (k == pieces_.size()) break;
      const Piece& p = pieces_[k];
      const size_t take = std::min(end, p.joined + p.len) - j;
      handed_.push_back({s.type, p.start + (j - p.joined), take});
      j += take;
    }
  }
  if (!ran.ok()) return ran;
  Step step = ran.value();
  if (step == Step::kNeedMore && inner_complete_) step = Step::kEnd;  // cannot happen
  if (step == Step::kEnd) {
    inner_.reset();
    inner_complete_ = false;
    pieces_.clear();
    joined_.clear();
    return step;
  }
  if (step == Step::kNeedMore) {
    waited_end_ = joined_origin_ + joined_.size();
    waited_pos_ = joined_origin_ + inner_->pos();
  } else {
    waited_end_ = kNone;
  }
  const size_t j = joined_origin_ + inner_->pos();
  while (!pieces_.empty() && pieces_.front().joined + pieces_.front().len <= j) pieces_.pop_front();
  CompactWindow(joined_, joined_origin_, *inner_);
  return step;
}

Result<StreamLexer::Step> Splicer::Run(std::vector<Span>& out, size_t base) {
  const size_t first = out.size();
  for (;;) {
    Emit(out, base);
    if (out.size() > first) return Step::kProgress;
    if (inner_ && (inner_complete_ || InnerMayGoOn())) {
      if (Result<Step> ran = RunInner(); !ran.ok()) return ran;
      continue;
    }
    if (taken_all_) {
      if (!inner_) return Step::kEnd;
      inner_complete_ = true;
      continue;
    }
    // An inner lexer that waits for the end of a match (a long token) while
    // the text runs on gets what it has as all there is, once it lags
    // kMaxLookAhead behind; the text handed on after that is lexed afresh.
    if (const size_t bound = Bound(); bound != kNone && TakePos() - bound > kMaxLookAhead) {
      EndHanded();
      continue;
    }
    const Result<Step> step = Take();
    if (!step.ok() || step.value() == Step::kNeedMore) return step;
    if (step.value() == Step::kEnd) taken_all_ = true;
  }
}

size_t Splicer::pos() const {
  size_t p = std::min(TakePos(), Bound());
  if (!own_.empty()) p = std::min(p, own_.front().start);
  if (!handed_.empty()) p = std::min(p, handed_.front().start);
  return p - origin_;
}

StreamLexer::Step Splicer::NextLine(size_t& end) {
  const size_t at = line_ - origin_;
  if (at >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
  const size_t from = std::max(scanned_, line_) - origin_;
  const char* nl = static_cast<const char*>(memchr(text_ + from, '\n', len_ - from));
  if (nl != nullptr) {
    end = origin_ + static_cast<size_t>(nl - text_) + 1;
  } else if (complete_) {
    end = origin_ + len_;
  } else {
    scanned_ = origin_ + len_;
    return Step::kNeedMore;
  }
  return Step::kProgress;
}

bool Splicer::MatchesAtStart(pcre2_code* re, std::string_view line) {
  if (md_ == nullptr) md_ = pcre2_match_data_create(8, nullptr);
  // Only valid UTF-8 reaches PCRE2: the line up to its first invalid byte.
  size_t valid = 0;
  while (valid < line.size()) {
    const size_t n = CharLength(line.data() + valid, line.size() - valid, true);
    if (n == 1 && static_cast<unsigned char>(line[valid]) >= 0x80) break;
    valid += n;
  }
  line = line.substr(0, valid);
  return pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0,
                     PCRE2_NO_UTF_CHECK, md_, MatchContext()) >= 0;
}

class Delegating final : public Splicer {
 public:
  Delegating(const LexerDef* def, const Nest& nest, int depth)
      : Splicer(ShippedDef(def->root_lexer), nest, depth),
        // The language lexer starts in the states of the tables' one action
        // (a lexer option may choose them), whose token is the type it
        // hands on.
        language_(nest.NewLexer(ShippedDef(def->language_lexer), def->ops + def->actions[0].first,
                                def->actions[0].count, depth + 1)),
        needle_(static_cast<TokenType>(def->actions[0].token)) {}

 private:
  Result<Step> Take() override {
    language_->SetSubject(text_, len_, complete_);
    spans_.clear();
    Result<Step> step = language_->Run(spans_, origin_);
    for (const Span& s : spans_) {
      if (s.type == needle_) {
        Hand(s.start, s.len);
      } else {
        Own(s.type, s.start, s.len);
      }
    }
    return step;
  }
  size_t TakePos() const override { return origin_ + language_->pos(); }
  void RebaseTaker(size_t n) override { language_->Rebase(n); }

  std::unique_ptr<StreamLexer> language_;
  TokenType needle_;  // the type of the tokens handed on (its tables' one action)
  std::vector<Span> spans_;
};

class Makefile final : public Splicer {
 public:
  Makefile(const LexerDef* def, const Nest& nest, int depth)
      : Splicer(ShippedDef(def->root_lexer), nest, depth) {}

 private:
  Result<Step> Take() override {
    // Compiled once; a pattern that fails to compile fails every lexing.
    static const Result<pcre2_code*> special = CompilePattern(
        "^(?:\\.\\s*(include|undef|error|warning|if|else|elif|endif|for|"
        "endfor)|\\s*(ifeq|ifneq|ifdef|ifndef|else|endif|-?include|define|"
        "endef|:|vpath)|\\s*(if|else|endif))(?=\\s)",
        0);
    static const Result<pcre2_code*> comment = CompilePattern("^\\s*@?#", 0);
    if (!special.ok()) return special.status();
    if (!comment.ok()) return comment.status();
    size_t end;
    if (const Step step = NextLine(end); step != Step::kProgress) return step;
    const std::string_view line(At(line_), end - line_);
    if (continued_ || MatchesAtStart(special.value(), line)) {
      Own(TokenType::CommentPreproc, line_, line.size());
      continued_ = Strip(line).ends_with('\\');
    } else if (MatchesAtStart(comment.value(), line)) {
      Own(TokenType::Comment, line_, line.size());
    } else {
      Hand(line_, line.size());
    }
    line_ = end;
    return Step::kProgress;
  }

  bool continued_ = false;
};

class ShellSession final : public Splicer {
 public:
  ShellSession(const LexerDef* def, const Nest& nest, int depth)
      : Splicer(ShippedDef(def->root_lexer), nest, depth),
        def_(def),
        ps2_(def->strings + def->states[2].name, def->states[2].name_len),
        bare_continuation_(def->states_count > 3) {}

 private:
  Result<Step> Take() override {
    LexerRuntime& rt = LexerRuntime::For(def_);
    Result<const std::vector<pcre2_code*>*> ps1 = rt.State(0);
    Result<const std::vector<pcre2_code*>*> venv = rt.State(1);
    if (!ps1.ok() || !venv.ok()) {
      return (ps1.ok() ? venv : ps1).status();
    }
    size_t end;
    if (const Step step = NextLine(end); step != Step::kProgress) return step;
    const size_t at = line_;
    size_t line = at;
    Span prefix[2];
    size_t prefixes = 0;
    if (MatchesAtStart(venv.value()->at(0), std::string_view(At(at), end - at))) {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_);
      prefix[prefixes++] = {TokenType::GenericPrompt, at + ov[2], ov[3] - ov[2]};
      if (ov[5] > ov[4]) prefix[prefixes++] = {TokenType::Text, at + ov[4], ov[5] - ov[4]};
      line = at + ov[1];
    }
    const std::string_view rest(At(line), end - line);
    auto own_prefix = [&]() {
      for (size_t i = 0; i < prefixes; ++i) Own(prefix[i].type, prefix[i].start, prefix[i].len);
    };
    if (MatchesAtStart(ps1.value()->at(0), rest)) {
      const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_);
      own_prefix();
      Own(TokenType::GenericPrompt, line + ov[2], ov[3] - ov[2]);
      // The command runs to the end of the line (".*\n?"), also where
      // invalid UTF-8 kept the pattern from seeing all of it.
      AddCode(line + ov[4], end - (line + ov[4]));
      continuation_ = code_tail_.ends_with("\\\n");
    } else if (continuation_ || (bare_continuation_ && rest.starts_with(ps2_))) {
      own_prefix();
      if (rest.starts_with(ps2_)) {
        Own(TokenType::GenericPrompt, line, ps2_.size());
        AddCode(line + ps2_.size(), rest.size() - ps2_.size());
      } else {
        AddCode(line, rest.size());
      }
      if (continuation_) continuation_ = code_tail_.ends_with("\\\n");
    } else {
      EndHanded();
      code_tail_.clear();
      // The line as output, its virtualenv prefix included.
      Own(TokenType::GenericOutput, at, end - at);
    }
    line_ = end;
    return Step::kProgress;
  }

  void AddCode(size_t at, size_t n) {
    if (n == 0) return;
    Hand(at, n);
    code_tail_.append(At(at), n);
    if (code_tail_.size() > 2) code_tail_.erase(0, code_tail_.size() - 2);
  }

  const LexerDef* def_;
  std::string_view ps2_;
  bool bare_continuation_;
  bool continuation_ = false;
  std::string code_tail_;  // the last two bytes of the command so far
};

// A console session: the rules of the tables' current state are tried on
// each line, and the first that matches takes it (its last group, or its
// token, running to the line's end). A group using() the code lexer hands
// its text on, the code of consecutive lines lexed as one text; a group
// using() a lexer from state "root" (a token of 1 says so) adds it to a
// region lexed alone when it ends: at a rule that starts one afresh (a
// state change beside it), after a rule that pops, at the first line that
// adds nothing to it, or once it reaches kMaxLookAhead. A line that hands
// no code ends the code so far, and a code group with a token of 2 ends it
// after itself; a state change sets the state, a pop goes back to the root
// state.
class Console final : public Splicer {
 public:
  Console(const LexerDef* def, const Nest& nest, int depth)
      : Splicer(ShippedDef(def->root_lexer), nest, depth), def_(def), state_(def->root_state) {}

 private:
  Result<Step> Take() override {
    size_t end;
    const Step step = NextLine(end);
    if (region_open_ && (step == Step::kEnd ||
                         (step == Step::kProgress && end - region_start_ > kMaxLookAhead))) {
      if (Status s = EndRegion(); !s.ok()) return s;
    }
    if (step != Step::kProgress) return step;
    Result<const std::vector<pcre2_code*>*> res = LexerRuntime::For(def_).State(state_);
    if (!res.ok()) return res.status();
    const StateDef& st = def_->states[state_];
    const std::string_view line(At(line_), end - line_);
    const RuleDef* rule = nullptr;
    for (uint16_t r = 0; r < st.rules_count && rule == nullptr; ++r) {
      if (MatchesAtStart(res.value()->at(r), line)) rule = &def_->rules[st.rules_first + r];
    }
    if (rule == nullptr) {
      if (Status s = EndRegion(); !s.ok()) return s;
      EndHanded();
      Own(TokenType::Text, line_, line.size());
      line_ = end;
      return Step::kProgress;
    }
    // The parts of the line: an action each, over [start, end).
    struct Part {
      const ActionDef* action;
      size_t start, end;
    };
    Part parts[8];
    size_t n = 0;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_);
    const ActionDef& a = def_->actions[rule->action];
    if (a.kind == ActionKind::kByGroups) {
      const uint32_t pairs = pcre2_get_ovector_count(md_);
      for (uint16_t i = 0; i < a.count && i + 1u < pairs && n < std::size(parts); ++i) {
        if (ov[2 * i + 2] == PCRE2_UNSET) continue;
        parts[n++] = {&def_->actions[a.first + i], line_ + ov[2 * i + 2], line_ + ov[2 * i + 3]};
      }
    } else {
      parts[n++] = {&a, line_, line_ + ov[1]};
    }
    // The part that ends the match runs to the line's end (past bytes that
    // the pattern did not see); with none, the rest is Text.
    const size_t match_end = line_ + ov[1];
    Part* last = nullptr;
    for (size_t i = 0; i < n; ++i) {
      if (parts[i].end == match_end) last = &parts[i];
    }
    if (last != nullptr) last->end = end;
    bool code = false, region = false, code_ends = false;
    for (size_t i = 0; i < n; ++i) {
      if (parts[i].action->kind != ActionKind::kUsing) continue;
      (parts[i].action->token == 1 ? region : code) = true;
      code_ends = code_ends || parts[i].action->token == 2;
    }
    const int16_t op = rule->ops_count != 0 ? def_->ops[rule->ops_first] : 0;
    if (region_open_ && (!region || (rule->ops_count != 0 && op >= 0))) {
      if (Status s = EndRegion(); !s.ok()) return s;
    }
    if (!code) EndHanded();
    for (size_t i = 0; i < n; ++i) {
      const Part& p = parts[i];
      const ActionDef& pa = *p.action;
      if (pa.kind == ActionKind::kToken) {
        Own(static_cast<TokenType>(pa.token), p.start, p.end - p.start);
      } else if (pa.kind == ActionKind::kUsing && pa.token == 1) {
        if (!region_open_) {
          region_open_ = true;
          region_start_ = p.start;
          region_ = &pa;
        }
        region_end_ = p.end;
      } else if (pa.kind == ActionKind::kUsing) {
        inner_ops_ = def_->ops + pa.first;
        inner_ops_count_ = pa.count;
        Hand(p.start, p.end - p.start);
      }
    }
    if (last == nullptr && match_end < end) Own(TokenType::Text, match_end, end - match_end);
    if (code_ends) EndHanded();
    if (rule->ops_count != 0) {
      if (region && op < 0) {
        if (Status s = EndRegion(); !s.ok()) return s;
      }
      state_ = op >= 0 ? static_cast<uint16_t>(op) : def_->root_state;
    }
    line_ = end;
    return Step::kProgress;
  }
  size_t TakePos() const override { return region_open_ ? region_start_ : line_; }

  Status EndRegion() {
    if (!region_open_) return Status::Ok();
    region_open_ = false;
    spans_.clear();
    if (Status s = nest_.LexText(ShippedDef(region_->lexer), def_->ops + region_->first,
                                 region_->count, At(region_start_), region_end_ - region_start_,
                                 spans_, region_start_, depth_ + 1);
        !s.ok()) {
      return s;
    }
    for (const Span& s : spans_) Own(s.type, s.start, s.len);
    return Status::Ok();
  }

  const LexerDef* def_;
  uint16_t state_;
  bool region_open_ = false;
  size_t region_start_ = 0, region_end_ = 0;
  const ActionDef* region_ = nullptr;
  std::vector<Span> spans_;
};

// Literate code (hand-written tokenisers): the code lines, joined, lexed by
// the language's lexer; Bird-style ">" prefixes and the lines around them,
// or the LaTeX around \begin{code} ... \end{code}, our own.
class Literate final : public Splicer {
 public:
  Literate(const LexerDef* def, const Nest& nest, int depth)
      : Splicer(ShippedDef(def->language_lexer), nest, depth),
        tex_(ShippedDef(def->root_lexer)),
        style_(def->states_count > 1 ? Style::kLatex : Style::kUndecided) {}

 private:
  enum class Style { kUndecided, kBird, kLatex };

  Result<Step> Take() override {
    if (style_ == Style::kUndecided) {
      // LaTeX when the first character past whitespace is "\" or "%" (or
      // there is none), else Bird; a text that is only whitespace as far
      // as the look-ahead goes is Bird.
      size_t at = line_ - origin_;
      while (at < len_ && at - (line_ - origin_) < kMaxLookAhead) {
        const size_t n = PythonSpaceAt(text_ + at, len_ - at);
        if (n == 0) break;
        at += n;
      }
      if (at == len_ && !complete_ && at - (line_ - origin_) < kMaxLookAhead) {
        return Step::kNeedMore;
      }
      const bool latex = at == len_ ? complete_ : text_[at] == '\\' || text_[at] == '%';
      style_ = latex ? Style::kLatex : Style::kBird;
    }
    size_t end;
    if (const Step step = NextLine(end); step != Step::kProgress) {
      // The LaTeX after the last block of code (none while in one).
      if (step == Step::kEnd && style_ == Style::kLatex && !in_code_) {
        if (Status s = FlushLatex(line_); !s.ok()) return s;
      }
      return step;
    }
    const std::string_view line(At(line_), end - line_);
    if (style_ == Style::kBird) {
      if (line.starts_with('>')) {
        const size_t prefix = std::min(line.find_first_not_of(" \t", 1), line.size());
        Own(TokenType::CommentSpecial, line_, prefix);
        Hand(line_ + prefix, line.size() - prefix);
      } else {
        Own(TokenType::Text, line_, line.size());
      }
    } else if (in_code_ && !Starts(line, "\\end{code}")) {
      Hand(line_, line.size());
    } else {
      if (in_code_) {
        in_code_ = false;
        latex_ = line_;
      } else if (Starts(line, "\\begin{code}")) {
        in_code_ = true;
        if (Status s = FlushLatex(end); !s.ok()) return s;
      } else if (end - latex_ > kMaxLookAhead) {
        // LaTeX that runs on is lexed in pieces of the look-ahead's length.
        if (Status s = FlushLatex(line_); !s.ok()) return s;
      }
    }
    line_ = end;
    return Step::kProgress;
  }
  size_t TakePos() const override { return style_ == Style::kLatex && !in_code_ ? latex_ : line_; }

  // Whether line, less Python's whitespace before it, starts with word.
  bool Starts(std::string_view line, std::string_view word) const {
    size_t at = 0;
    while (size_t n = PythonSpaceAt(line.data() + at, line.size() - at)) at += n;
    return line.substr(at).starts_with(word);
  }
  // The LaTeX from latex_ to end, lexed by TeX as one text.
  Status FlushLatex(size_t end) {
    spans_.clear();
    if (end > latex_) {
      if (Status s = nest_.LexText(tex_, nullptr, 0, At(latex_), end - latex_, spans_, latex_,
                                   depth_ + 1);
          !s.ok()) {
        return s;
      }
    }
    for (const Span& sp : spans_) Own(sp.type, sp.start, sp.len);
    latex_ = end;
    return Status::Ok();
  }

  const LexerDef* tex_;
  Style style_;
  bool in_code_ = false;
  size_t latex_ = 0;  // where the LaTeX not yet lexed starts
  std::vector<Span> spans_;
};

}  // namespace

std::unique_ptr<StreamLexer> NewDelegatingLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<Delegating>(def, nest, depth);
}

std::unique_ptr<StreamLexer> NewMakefileLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<Makefile>(def, nest, depth);
}

std::unique_ptr<StreamLexer> NewShellSessionLexer(const LexerDef* def, const Nest& nest,
                                                  int depth) {
  return std::make_unique<ShellSession>(def, nest, depth);
}

std::unique_ptr<StreamLexer> NewConsoleLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<Console>(def, nest, depth);
}

std::unique_ptr<StreamLexer> NewLiterateLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<Literate>(def, nest, depth);
}

}  // namespace murvex::syntax
