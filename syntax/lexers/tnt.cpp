#include "syntax/lexers/tnt.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/engine/runtime.h"

namespace murvex::syntax {
namespace {

// The Python tokeniser's control flow: its AssertionError (a statement not
// well formed), its IndexError (a look past the end of the text), and a look
// past the window of a text still being read, which parses the statement
// again on more.
struct NotWellFormed {};
struct PastTheEnd {};
struct PastTheWindow {};

// Python's recursion limit, which ends a formula nested too deep as not
// well formed.
constexpr int kMaxNesting = 900;

bool In(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

constexpr std::u32string_view kLogic = U"\u2283\u2192]&\u2227^|\u2228Vv";
constexpr std::u32string_view kOperators = U"+.\u22c5*";
constexpr std::u32string_view kVariables = U"abcde";
constexpr std::u32string_view kPrimes = U"'\u2032";
constexpr std::u32string_view kNegators = U"~!";
constexpr std::u32string_view kQuantifiers = U"AE\u2200\u2203";
constexpr std::u32string_view kNumbers = U"0123456789";
constexpr std::u32string_view kWhitespace = U"\t \v\n";

class Tnt final : public WindowLexer {
 public:
  explicit Tnt(const LexerDef* def) : def_(def) {}
  ~Tnt() override {
    if (md_) pcre2_match_data_free(md_);
  }
  void Rebase(size_t n) override {
    pos_ -= n;
    emitted_ -= n;
  }

  Result<Step> Run(std::vector<Span>& out, size_t base) override {
    if (!patterns_) {
      Result<const std::vector<pcre2_code*>*> state = LexerRuntime::For(def_).State(0);
      if (!state.ok()) return state.status();
      patterns_ = state.value();
    }
    if (md_ == nullptr) md_ = pcre2_match_data_create(8, nullptr);
    if (done_) {
      // What the tokeniser left without a token is Text.
      if (emitted_ < len_) {
        out.push_back({TokenType::Text, base + emitted_, len_ - emitted_});
        emitted_ = pos_ = len_;
        return Step::kProgress;
      }
      return complete_ ? Step::kEnd : Step::kNeedMore;
    }
    over_ = !complete_ && len_ - pos_ >= kMaxLookAhead;
    end_ = pos_;
    cur_.clear();
    const bool statement = started_;
    try {
      if (!started_) {
        end_ = Whitespace(0, false);
        started_ = true;
      } else {
        Statement();
      }
    } catch (const PastTheWindow&) {
      return Step::kNeedMore;
    }
    // A turn that took nothing (the tokeniser would repeat it) gives its
    // first character as Text and goes on after it.
    if (statement && end_ <= pos_ && pos_ < len_) end_ = Next(pos_);
    const size_t stop = std::min(end_, Len());
    for (const Span& s : cur_) {
      if (s.start < emitted_ || s.len == 0) continue;  // given already
      if (s.start > emitted_) out.push_back({TokenType::Text, base + emitted_, s.start - emitted_});
      out.push_back({s.type, base + s.start, s.len});
      emitted_ = s.start + s.len;
    }
    if (emitted_ < stop) {
      out.push_back({TokenType::Text, base + emitted_, stop - emitted_});
      emitted_ = stop;
    }
    pos_ = std::max(stop, pos_);
    if (end_ >= Len() && (complete_ || over_)) done_ = true;
    return Step::kProgress;
  }

 private:
  // The text's end as the tokeniser sees it.
  size_t Len() const { return over_ ? pos_ + kMaxLookAhead : len_; }

  char32_t At(size_t i) {
    if (i >= Len()) {
      if (!complete_ && !over_) throw PastTheWindow{};
      throw PastTheEnd{};
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text_ + i);
    const size_t n = CharLength(text_ + i, len_ - i, complete_);
    if (n == 0) throw PastTheWindow{};
    if (n == 1) return s[0] < 0x80 ? s[0] : 0xDC00 + s[0];  // an invalid byte as itself
    char32_t c = s[0] & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (s[k] & 0x3F);
    return c;
  }
  size_t Next(size_t i) const { return i + CharLength(text_ + i, len_ - i, true); }
  void Add(size_t start, TokenType t, size_t end) {
    if (end > start) cur_.push_back({t, start, end - start});
  }
  // Pattern p of state 0 at i: its end and group offsets, or false. No
  // pattern takes a line feed, so it sees the rest of the line, as far as
  // that is valid UTF-8.
  bool Match(size_t p, size_t i, PCRE2_SIZE*& ov) {
    const size_t len = Len();
    const void* nl = i < len ? memchr(text_ + i, '\n', len - i) : nullptr;
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_) : len;
    bool open = nl == nullptr && !complete_ && !over_;
    for (size_t at = i; at < end;) {
      const size_t n = CharLength(text_ + at, end - at, !open);
      if (n == 0) break;  // a character cut by the window's end
      if (n == 1 && static_cast<unsigned char>(text_[at]) >= 0x80) {
        end = at;
        open = false;
        break;
      }
      at += n;
    }
    const int rc =
        pcre2_match(patterns_->at(p), reinterpret_cast<PCRE2_SPTR>(text_ + i), end - i, 0,
                    PCRE2_NO_UTF_CHECK | (open ? PCRE2_PARTIAL_HARD : 0), md_, MatchContext());
    if (rc == PCRE2_ERROR_PARTIAL) throw PastTheWindow{};
    if (rc < 0) return false;
    ov = pcre2_get_ovector_pointer(md_);
    for (int k = 0; k < 2 * rc; ++k) {
      if (ov[k] != PCRE2_UNSET) ov[k] += i;
    }
    return true;
  }

  size_t Whitespace(size_t start, bool required) {
    size_t end = start;
    try {
      while (In(At(end), kWhitespace)) end = Next(end);
    } catch (const PastTheEnd&) {
      end = Len();
    }
    if (required && end == start) throw NotWellFormed{};
    Add(start, TokenType::Text, end);
    return end;
  }
  size_t Variable(size_t start) {
    if (!In(At(start), kVariables)) throw NotWellFormed{};
    size_t end = Next(start);
    while (In(At(end), kPrimes)) end = Next(end);
    Add(start, TokenType::NameVariable, end);
    return end;
  }
  struct Deeper {
    explicit Deeper(int& n) : n_(n) {
      if (++n_ > kMaxNesting) {
        --n_;
        throw NotWellFormed{};
      }
    }
    ~Deeper() { --n_; }
    int& n_;
  };
  size_t Term(size_t start) {
    Deeper d(nesting_);
    const char32_t c = At(start);
    if (c == 'S') {
      size_t end = Next(start);
      while (At(end) == 'S') end = Next(end);
      Add(start, TokenType::LiteralNumberInteger, end);
      return Term(end);
    }
    if (c == '0') {
      Add(start, TokenType::LiteralNumberInteger, Next(start));
      return Next(start);
    }
    if (In(c, kVariables)) return Variable(start);
    if (c == '(') {
      Add(start, TokenType::Punctuation, Next(start));
      start = Term(Next(start));
      if (!In(At(start), kOperators)) throw NotWellFormed{};
      Add(start, TokenType::Operator, Next(start));
      start = Term(Next(start));
      if (At(start) != ')') throw NotWellFormed{};
      Add(start, TokenType::Punctuation, Next(start));
      return Next(start);
    }
    throw NotWellFormed{};
  }
  size_t Formula(size_t start) {
    Deeper d(nesting_);
    const char32_t c = At(start);
    if (In(c, kNegators)) {
      size_t end = Next(start);
      while (In(At(end), kNegators)) end = Next(end);
      Add(start, TokenType::Operator, end);
      return Formula(end);
    }
    if (In(c, kQuantifiers)) {
      Add(start, TokenType::KeywordDeclaration, Next(start));
      start = Variable(Next(start));
      if (At(start) != ':') throw NotWellFormed{};
      Add(start, TokenType::Punctuation, Next(start));
      return Formula(Next(start));
    }
    if (c == '<') {
      Add(start, TokenType::Punctuation, Next(start));
      start = Formula(Next(start));
      if (!In(At(start), kLogic)) throw NotWellFormed{};
      Add(start, TokenType::Operator, Next(start));
      start = Formula(Next(start));
      if (At(start) != '>') throw NotWellFormed{};
      Add(start, TokenType::Punctuation, Next(start));
      return Next(start);
    }
    start = Term(start);
    if (At(start) != '=') throw NotWellFormed{};
    Add(start, TokenType::Operator, Next(start));
    return Term(Next(start));
  }
  size_t Rule(size_t start) {
    PCRE2_SIZE* ov;
    if (!Match(0, start, ov)) throw NotWellFormed{};
    const size_t end = ov[1];
    // The first group that matched (a carry-over's or an axiom's number).
    for (size_t g = 1; g <= 2; ++g) {
      if (ov[2 * g] == PCRE2_UNSET) continue;
      const size_t gs = ov[2 * g], ge = ov[2 * g + 1];
      Add(start, TokenType::Keyword, gs);
      Add(gs, TokenType::LiteralNumberInteger, ge);
      Add(ge, TokenType::Keyword, end);
      return end;
    }
    Add(start, TokenType::Keyword, end);
    return end;
  }
  size_t Lineno(size_t start) {
    size_t end = start;
    while (!In(At(end), kNumbers)) end = Next(end);
    Add(start, TokenType::Punctuation, Next(start));
    Add(Next(start), TokenType::Text, end);
    PCRE2_SIZE* ov;
    if (!Match(1, end, ov)) throw NotWellFormed{};
    const size_t ms = ov[0], me = ov[1];
    if (At(me) != ')') throw NotWellFormed{};
    Add(ms, TokenType::LiteralNumberInteger, me);
    Add(me, TokenType::Punctuation, Next(me));
    return Next(me);
  }
  size_t ErrorTillLineEnd(size_t start) {
    size_t end = start;
    try {
      while (At(end) != '\n') end = Next(end);
    } catch (const PastTheEnd&) {
      end = Len();
    }
    Add(start, TokenType::Error, end);
    return Whitespace(end, false);
  }

  // One turn of the tokeniser's loop from end_ (= start), which leaves end_
  // where the next begins.
  void Statement() {
    size_t start = end_, end = end_;
    size_t orig = cur_.size();
    try {
      while (In(At(end), kNumbers)) end = Next(end);
      if (end != start) {
        Add(start, TokenType::LiteralNumberInteger, end);
        orig = cur_.size();
        try {
          start = end = Whitespace(end, true);
        } catch (const NotWellFormed&) {
          cur_.resize(orig);
          end_ = ErrorTillLineEnd(end);
          return;
        }
      }
      PCRE2_SIZE* ov;
      if (Match(2, start, ov)) {
        Add(start, TokenType::Comment, ov[1]);
        end_ = ErrorTillLineEnd(ov[1]);
        return;
      }
      if (At(start) == '[' || At(start) == ']') {
        Add(start, TokenType::Keyword, Next(start));
        start = end = Next(start);
      } else {
        orig = cur_.size();
        try {
          start = end = Formula(start);
        } catch (const NotWellFormed&) {
          cur_.resize(orig);
          while (!In(At(end), kWhitespace)) end = Next(end);
          Add(start, TokenType::Error, end);
          start = end;
        }
      }
      orig = cur_.size();
      try {
        start = end = Whitespace(end, true);
      } catch (const NotWellFormed&) {
        cur_.resize(orig);
        end_ = ErrorTillLineEnd(start);
        return;
      }
      orig = cur_.size();
      try {
        start = end = Rule(start);
      } catch (const NotWellFormed&) {
        cur_.resize(orig);
        end_ = ErrorTillLineEnd(start);
        return;
      }
      start = end = Whitespace(end, false);
      if (At(start) == '(') {
        orig = cur_.size();
        try {
          start = end = Lineno(start);
        } catch (const NotWellFormed&) {
          cur_.resize(orig);
          end_ = ErrorTillLineEnd(start);
          return;
        }
        start = end = Whitespace(start, false);
      }
      end_ = end;
    } catch (const PastTheEnd&) {
      // Python drops the tokens since orig and marks the rest of the line
      // as Error, then tries again from the same place, for ever where that
      // place is before the end; here the next turn starts past that line.
      cur_.resize(std::min(orig, cur_.size()));
      const size_t after = ErrorTillLineEnd(start);
      end_ = start >= Len() ? start : std::max(after, Next(start));
    }
  }

  const LexerDef* def_;
  const std::vector<pcre2_code*>* patterns_ = nullptr;
  pcre2_match_data* md_ = nullptr;
  bool over_ = false;     // the statement runs past the look-ahead
  bool started_ = false;  // the leading white space is taken
  bool done_ = false;
  size_t emitted_ = 0;  // the end of the last token given
  size_t end_ = 0;
  int nesting_ = 0;
  std::vector<Span> cur_;
};

}  // namespace

std::unique_ptr<StreamLexer> NewTntLexer(const LexerDef* def) { return std::make_unique<Tnt>(def); }

}  // namespace murvex::syntax
