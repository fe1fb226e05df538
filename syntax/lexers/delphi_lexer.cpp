// Delphi's and Portugol's scanner (hand_written.h). Every pattern of
// Pygments' scanner is caseless, "." takes line feeds and "$" is a line's
// end; each is matched here by hand, with Python's backtracking where it
// changes the match (a run of digits before "e" or ".x").
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "syntax/engine/machine.h"
#include "syntax/engine/runtime.h"
#include "syntax/lexers/hand_written.h"
#include "syntax/lexers/python_space.h"

namespace murvex::syntax {
namespace {

// The word sets, by their order in the tables.
enum WordSet : size_t {
  // Each enumerator is passed to InWords as an index, so one inserted or moved here shifts the
  // sets after it away from their tables.
  kKeywords,
  // From here to kAsmRegisters the sets are consulted only for Delphi; Portugol uses kKeywords and
  // kPortugolTypes.
  kBuiltins,
  kBlockKeywords,
  kFunctionModifiers,
  kBuiltinTypes,
  kDirectives,
  kAsmInstructions,
  kAsmRegisters,
  kPortugolTypes,
};

// A match's length; kMore when the window ends before it is decided.
constexpr size_t kNo = 0;
// Nonzero, so it passes the callers' tests against kNo and travels up to Run. It must be tested
// before any arithmetic: one added to it wraps to 0, which reads as kNo.
constexpr size_t kMore = SIZE_MAX;

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Hex(char c) { return Digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// ASCII only: a byte of 0x80 or more starts no name, so outside strings, comments and spaces its
// character ends up as Error.
bool NameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || Digit(c); }

// Each Run call makes at most one token. The function for the top state returns a match's length
// and type, and only Run moves pos_ and writes to out. The functions may change the context flags
// and the stack as they go, since Run puts these back when the answer is kMore.
class Delphi final : public WindowLexer {
 public:
  // The two languages share this class; a definition with more than one state selects Portugol.
  explicit Delphi(const LexerDef* def)
      : rt_(LexerRuntime::For(def)), portugol_(def->states_count > 1) {}

  Result<Step> Run(std::vector<Span>& out, size_t base) override;

 private:
  // kInitial stays at the bottom. kString can lie above either of the others, so that a string
  // inside an asm block returns to that block.
  enum class State : uint8_t { kInitial, kString, kAsm };

  bool In(WordSet set, std::string_view word) { return rt_.InWords(set, word); }
  // Unsigned, so at must not be past len_, or the result wraps to a huge length.
  size_t Left(size_t at) const { return len_ - at; }
  // The length of a run of the characters that ok takes from at, kMore
  // when it reaches the end of an incomplete window.
  template <typename F>
  size_t RunOf(size_t at, F ok) const {
    size_t i = at;
    while (i < len_ && ok(text_[i])) ++i;
    // A run that touches the end of an incomplete window may go on: "12" could still become "123".
    return i == len_ && !complete_ ? kMore : i - at;
  }
  size_t Spaces(size_t at) const;
  size_t BlockComment(size_t at) const;
  size_t Digits(size_t at) const { return RunOf(at, Digit); }
  size_t Integer(size_t at) const;
  size_t Float(size_t at) const;
  size_t Exponent(size_t at) const;
  // A number at pos_ that starts with c, in code or in an asm block: $1F,
  // 12 or 1.5e3, its type in t.
  size_t Number(char c, TokenType& t) const;
  // The tokens of one match at pos_ in each state.
  size_t Initial(TokenType& t);
  size_t Name(TokenType& t, size_t n);
  size_t InString(TokenType& t);
  size_t InAsm(TokenType& t);

  LexerRuntime& rt_;
  const bool portugol_;
  std::vector<State> stack_{State::kInitial};
  // Set by a word such as "procedure" and, in Delphi, ended by a block keyword outside brackets.
  // While it is set, function modifiers count as KeywordPseudo.
  bool in_function_block_ = false;
  bool in_property_block_ = false;
  // Whether the last token that was not blank is a lone dot; a name after one is a member and not
  // a builtin.
  bool was_dot_ = false;
  // Stays set across a class name and its dot, so that in "TFoo.Bar" it is Bar that gets
  // NameFunction.
  bool next_is_function_ = false;
  bool next_is_property_ = false;
  bool collect_labels_ = false;
  // Lower-cased, as both languages ignore case. Delphi keeps label names here until the block
  // ends, Portugol the names of its functions.
  std::unordered_set<std::string> block_labels_;
  // Index 0 is for round brackets, 1 for square ones. Counts above zero keep a block keyword
  // inside a parameter list from ending the header.
  int brace_balance_[2] = {0, 0};
  // A line comment whose end the window did not reach goes on from here.
  bool in_line_comment_ = false;
  // Name and InAsm reuse this buffer; Name's view of the word points into it, so it must not
  // change while that view is in use.
  std::string lower_;
};

size_t Delphi::Spaces(size_t at) const {
  size_t i = at;
  for (;;) {
    const size_t n = PythonSpaceAt(text_ + i, Left(i));
    if (n == 0) break;
    i += n;
  }
  // A multi-byte space may be cut by the window's end.
  if (!complete_ && Left(i) < 3 && (i == len_ || static_cast<unsigned char>(text_[i]) >= 0x80)) {
    // Spaces already found are given at once, and the possibly cut character waits for the next
    // call. Only when there are none is more text asked for.
    return i > at ? i - at : kMore;
  }
  return i - at;
}

size_t Delphi::BlockComment(size_t at) const {
  std::string_view closer;
  size_t from;
  if (text_[at] == '{') {
    // The search starts past the opener, so in "(*)" the star is not taken twice and the comment
    // stays open.
    closer = "}";
    from = at + 1;
  } else if (text_[at] == '(' && Left(at) >= 2 && text_[at + 1] == '*') {
    closer = "*)";
    from = at + 2;
  } else {
    // A "(" that ends an incomplete window may still turn out to be "(*".
    return text_[at] == '(' && Left(at) < 2 && !complete_ ? kMore : kNo;
  }
  const std::string_view rest(text_ + from, len_ - from);
  const size_t end = rest.find(closer);
  if (end != std::string_view::npos) return from + end + closer.size() - at;
  // Not closed within the look-ahead: as if it were never closed.
  return !complete_ && len_ - at <= kMaxLookAhead ? kMore : kNo;
}

size_t Delphi::Exponent(size_t at) const {
  // [eE][+-]?\d+
  if (at >= len_) return complete_ ? kNo : kMore;
  if (text_[at] != 'e' && text_[at] != 'E') return kNo;
  size_t i = at + 1;
  if (i < len_ && (text_[i] == '+' || text_[i] == '-')) ++i;
  // The sign or the "e" was the last character: whether a digit follows is known only if the text
  // is complete.
  if (i >= len_) return complete_ ? kNo : kMore;
  const size_t d = Digits(i);
  if (d == kMore) return kMore;
  // For "e+5", i is at + 2 and d is 1, which gives 3. Without a digit the "e" is no exponent at
  // all.
  return d == 0 ? kNo : i + d - at;
}

size_t Delphi::Integer(size_t at) const {
  // \d+(?![eE]|\.[^.]): with backtracking, one digit fewer when the run is
  // followed by what the look-ahead refuses.
  const size_t n = Digits(at);
  if (n == kMore || n == 0) return n;
  const size_t i = at + n;
  bool refused = text_[i] == 'e' || text_[i] == 'E';
  if (text_[i] == '.') {
    if (i + 1 >= len_ && !complete_) return kMore;
    // "1..5" keeps its 1 as an integer, since two dots are a range; "1.5" is refused.
    refused = i + 1 < len_ && text_[i + 1] != '.';
  }
  if (!refused) return n;
  // "12.5" gives the integer "1" here, and the next match is the float "2.5". With a single digit
  // nothing is left to give back, so Number goes on to Float.
  return n >= 2 ? n - 1 : kNo;
}

size_t Delphi::Float(size_t at) const {
  // \d+(\.\d+([eE][+-]?\d+)?|[eE][+-]?\d+)
  const size_t n = Digits(at);
  if (n == kMore || n == 0) return n;
  const size_t i = at + n;
  if (text_[i] == '.') {
    if (i + 1 >= len_) return complete_ ? kNo : kMore;
    const size_t d = Digits(i + 1);
    if (d == kMore) return kMore;
    if (d != 0) {
      const size_t e = Exponent(i + 1 + d);
      if (e == kMore) return kMore;
      // A missing exponent is kNo, which is 0 and adds nothing. For "1.5e3" the sum is 1 + 1 + 1 +
      // 2 = 5.
      return i + 1 + d + e - at;
    }
  }
  // Reached also when a dot has no digit after it; the dot is then no "e", and the answer is kNo.
  const size_t e = Exponent(i);
  if (e == kMore || e == kNo) return e;
  return i + e - at;
}

size_t Delphi::Number(char c, TokenType& t) const {
  size_t n;
  if (c == '$') {
    if (Left(pos_) < 2) {
      if (!complete_) return kMore;
    } else if ((n = RunOf(pos_ + 1, Hex)) != 0) {
      // Tested before the "$" is counted, because 1 + kMore would wrap to 0.
      if (n == kMore) return kMore;
      t = TokenType::LiteralNumberHex;
      return 1 + n;
    }
  }
  if (Digit(c)) {
    // Integer has to come first, as its look-ahead decides what is left to Float. A kMore passes
    // through here too, and Run then ignores t.
    if ((n = Integer(pos_)) != kNo) {
      t = TokenType::LiteralNumberInteger;
      return n;
    }
    if ((n = Float(pos_)) != kNo) {
      t = TokenType::LiteralNumberFloat;
      return n;
    }
  }
  return kNo;
}

// The order of the tests decides the token: keywords win over what the context expects, and that
// wins over the other word sets. The flags changed here steer the names that follow.
size_t Delphi::Name(TokenType& t, size_t n) {
  lower_.assign(text_ + pos_, n);
  for (char& c : lower_) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::string_view name = lower_;
  if (name == "result") {
    t = TokenType::NameBuiltinPseudo;
  } else if (In(kKeywords, name)) {
    t = TokenType::Keyword;
    if (portugol_) {
      if (name == "funcao" || name == "procedimento") {
        in_function_block_ = true;
        next_is_function_ = true;
      }
    } else {
      // A block keyword ends the header only when no bracket is counted as open, so one inside a
      // parameter list leaves the modifiers and labels in force.
      if ((in_function_block_ || in_property_block_) && In(kBlockKeywords, name) &&
          brace_balance_[0] <= 0 && brace_balance_[1] <= 0) {
        in_function_block_ = false;
        in_property_block_ = false;
        brace_balance_[0] = brace_balance_[1] = 0;
        block_labels_.clear();
      }
      if (name == "label" || name == "goto") {
        collect_labels_ = true;
      } else if (name == "asm") {
        stack_.push_back(State::kAsm);
      } else if (name == "property") {
        in_property_block_ = true;
        next_is_property_ = true;
      } else if (name == "procedure" || name == "operator" || name == "function" ||
                 name == "constructor" || name == "destructor") {
        // Set after the reset above, so a word that is also a block keyword closes the old header
        // and opens its own.
        in_function_block_ = true;
        next_is_function_ = true;
      }
    }
  } else if (!portugol_ && in_function_block_ && In(kFunctionModifiers, name)) {
    t = TokenType::KeywordPseudo;
  } else if (!portugol_ && in_property_block_ && (name == "read" || name == "write")) {
    t = TokenType::KeywordPseudo;
    // The name after "read" or "write" is the property's accessor, and is marked like a function's
    // name.
    next_is_function_ = true;
  } else if (next_is_function_) {
    // A dot after the name makes it a class's, and the name after the dot
    // the function's.
    bool dot = false;
    if (!portugol_) {
      // Past the look-ahead, spaces that run on are followed by no dot.
      const size_t s = Spaces(pos_ + n);
      const size_t at = s == kMore ? len_ : pos_ + n + s;
      // Within the look-ahead the dot may still come, so nothing is decided yet. This is the only
      // place where Name asks for more, and no label has been added by then.
      if (at >= len_ && !complete_ && len_ - pos_ <= kMaxLookAhead) return kMore;
      dot = at < len_ && text_[at] == '.';
    }
    if (dot) {
      t = TokenType::NameClass;
    } else {
      t = TokenType::NameFunction;
      next_is_function_ = false;
      if (portugol_) block_labels_.insert(lower_);
    }
  } else if (!portugol_ && next_is_property_) {
    t = TokenType::NameProperty;
    next_is_property_ = false;
  } else if (!portugol_ && collect_labels_) {
    t = TokenType::NameLabel;
    // In "label A, B;" both names are kept, as the flag lasts until Initial meets the semicolon. A
    // later "A" is then found in the set and marked as a label.
    block_labels_.insert(lower_);
  } else if (block_labels_.count(lower_) != 0) {
    t = TokenType::NameLabel;
  } else if (portugol_ && In(kPortugolTypes, name)) {
    t = TokenType::KeywordType;
  } else if (!portugol_ && In(kBuiltinTypes, name)) {
    t = TokenType::KeywordType;
  } else if (!portugol_ && In(kDirectives, name)) {
    t = TokenType::KeywordPseudo;
  } else if (!portugol_ && !was_dot_ && In(kBuiltins, name)) {
    t = TokenType::NameBuiltin;
  } else {
    t = TokenType::Name;
  }
  return n;
}

// Returns 0 both when nothing matches and when a line comment starts; Run tells them apart by
// in_line_comment_.
size_t Delphi::Initial(TokenType& t) {
  const char c = text_[pos_];
  size_t n;
  if ((n = Spaces(pos_)) != 0) {
    t = TokenType::TextWhitespace;
    return n;
  }
  if (!portugol_ && (n = BlockComment(pos_)) != kNo) {
    t = TokenType::CommentMultiline;
    return n;
  }
  if (c == '/' && (Left(pos_) >= 2 || complete_)) {
    if (Left(pos_) >= 2 && text_[pos_ + 1] == '/') {
      t = TokenType::CommentSingle;
      in_line_comment_ = true;
      return 0;  // the line's end is looked for by Run
    }
  } else if (c == '/') {
    return kMore;
  }
  if (portugol_) {
    // strchr also finds the terminator of its string, so a NUL in the text must be excluded.
    if (std::strchr("%-+*=/.:,<>", c) != nullptr && c != '\0') {
      if (c == '<' || c == '>') {
        if (Left(pos_) < 2 && !complete_) return kMore;
        const char d = Left(pos_) >= 2 ? text_[pos_ + 1] : '\0';
        t = TokenType::Operator;
        // "<-", "<=" and ">=" are one token, while "<>" comes out as two.
        return (c == '<' && (d == '-' || d == '=')) || (c == '>' && d == '=') ? 2 : 1;
      }
      t = TokenType::Operator;
      return 1;
    }
  } else if (std::strchr("-+*/=<>:;,.@^", c) != nullptr && c != '\0') {
    t = TokenType::Operator;
    if (collect_labels_ && c == ';') collect_labels_ = false;
    return 1;
  }
  auto bracket = [](char x) { return x == '(' || x == ')' || x == '[' || x == ']'; };
  if (bracket(c)) {
    n = RunOf(pos_, bracket);
    if (n == kMore) return kMore;
    t = TokenType::Punctuation;
    // A bracket where a name was expected means that the function has none, as in "function(x)";
    // otherwise the next identifier would be taken for its name.
    next_is_function_ = false;
    if ((in_function_block_ || in_property_block_) && n == 1) {
      brace_balance_[c == '(' || c == ')' ? 0 : 1] += c == '(' || c == '[' ? 1 : -1;
    }
    return n;
  }
  if (NameStart(c)) {
    n = RunOf(pos_, NameChar);
    return n == kMore ? kMore : Name(t, n);
  }
  if (c == (portugol_ ? '"' : '\'')) {
    t = TokenType::LiteralString;
    stack_.push_back(State::kString);
    return 1;
  }
  if (!portugol_ && c == '#' && Left(pos_) >= 2) {
    size_t d = Digits(pos_ + 1);
    if (d == 0 && text_[pos_ + 1] == '$') {
      d = Left(pos_) >= 3 ? RunOf(pos_ + 2, Hex) : (complete_ ? kNo : kMore);
      // Counts the "$" with the digits: "#$41" has d = 2, then 3, and the match is 4 long. A kMore
      // must not be incremented, or it would wrap to 0.
      if (d != kMore && d != 0) ++d;
    }
    if (d == kMore) return kMore;
    if (d != 0) {
      t = TokenType::LiteralStringChar;
      return 1 + d;
    }
  } else if (!portugol_ && c == '#' && !complete_) {
    return kMore;
  }
  // Portugol has no hexadecimal numbers.
  if ((!portugol_ || c != '$') && (n = Number(c, t)) != kNo) return n;
  if (stack_.size() > 1) stack_.pop_back();
  return 0;
}

// Takes an escape, the closing quote or the run before a quote, one per call. In Delphi 'it''s'
// gives the quote, "it", the doubled quote as an escape, "s" and the closing quote. A line feed
// does not end the string.
size_t Delphi::InString(TokenType& t) {
  const char quote = portugol_ ? '"' : '\'';
  const char c = text_[pos_];
  if (c == '\'') {
    // A quote at the window's end may be the first of a doubled pair, so it cannot close the
    // string yet.
    if (Left(pos_) < 2 && !complete_) return kMore;
    if (Left(pos_) >= 2 && text_[pos_ + 1] == '\'') {
      t = TokenType::LiteralStringEscape;
      return 2;
    }
  }
  t = TokenType::LiteralString;
  if (c == quote) {
    stack_.pop_back();
    return 1;
  }
  // The run up to the quote, given in pieces of the look-ahead's length.
  const void* q = std::memchr(text_ + pos_, quote, std::min(Left(pos_), kMaxLookAhead));
  // Never 0, since a quote at pos_ was dealt with above; the next call decides whether this one
  // closes or is doubled.
  if (q != nullptr) return static_cast<size_t>(static_cast<const char*>(q) - (text_ + pos_));
  if (complete_ || Left(pos_) >= kMaxLookAhead) return std::min(Left(pos_), kMaxLookAhead);
  return kMore;
}

size_t Delphi::InAsm(TokenType& t) {
  const char c = text_[pos_];
  size_t n;
  if ((n = Spaces(pos_)) != 0) {
    t = TokenType::TextWhitespace;
    return n;
  }
  if (c == 'e' || c == 'E') {
    if (Left(pos_) < 3 && !complete_) return kMore;
    // Or-ing 0x20 folds ASCII case. The test comes before the one for names, whose run would
    // swallow the word and leave the block open.
    if (Left(pos_) >= 3 && (text_[pos_ + 1] | 0x20) == 'n' && (text_[pos_ + 2] | 0x20) == 'd') {
      t = TokenType::Keyword;
      stack_.pop_back();
      return 3;
    }
  }
  if ((n = BlockComment(pos_)) != kNo) {
    t = TokenType::CommentMultiline;
    return n;
  }
  if (c == '/') {
    if (Left(pos_) < 2 && !complete_) return kMore;
    if (Left(pos_) >= 2 && text_[pos_ + 1] == '/') {
      t = TokenType::CommentSingle;
      in_line_comment_ = true;
      return 0;
    }
  }
  if (c == '\'') {
    t = TokenType::LiteralString;
    stack_.push_back(State::kString);
    return 1;
  }
  if (c == '@') {
    if (Left(pos_) < 3 && !complete_) return kMore;
    // A local label such as "@@loop"; any other "@" falls through to the operators.
    if (Left(pos_) >= 3 && text_[pos_ + 1] == '@' && NameStart(text_[pos_ + 2])) {
      n = RunOf(pos_ + 2, NameChar);
      if (n == kMore) return kMore;
      t = TokenType::NameLabel;
      return 2 + n;
    }
  }
  if (NameStart(c)) {
    n = RunOf(pos_, NameChar);
    if (n == kMore) return kMore;
    lower_.assign(text_ + pos_, n);
    for (char& x : lower_) x = static_cast<char>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x);
    // Instructions are tested first, so a word in both sets becomes a Keyword.
    t = In(kAsmInstructions, lower_)  ? TokenType::Keyword
        : In(kAsmRegisters, lower_) ? TokenType::NameBuiltin
                                    : TokenType::Name;
    return n;
  }
  auto op = [](char x) { return x != '\0' && std::strchr("-+*/=<>:;,.@^", x) != nullptr; };
  auto bracket = [](char x) { return x == '(' || x == ')' || x == '[' || x == ']'; };
  if (op(c) || bracket(c)) {
    // Here a run of operators is one token, ":=" for example, whereas Initial gives Delphi's one
    // at a time.
    n = op(c) ? RunOf(pos_, op) : RunOf(pos_, bracket);
    if (n == kMore) return kMore;
    t = op(c) ? TokenType::Operator : TokenType::Punctuation;
    return n;
  }
  if ((n = Number(c, t)) != kNo) return n;
  // A character that nothing matches ends the asm block, and the 0 makes Run give it as Error.
  stack_.pop_back();
  return 0;
}

Result<StreamLexer::Step> Delphi::Run(std::vector<Span>& out, size_t base) {
  if (pos_ >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
  if (in_line_comment_) {
    // //.*?$: to the line's end, in pieces as the window grows.
    const void* nl = std::memchr(text_ + pos_, '\n', Left(pos_));
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_) : len_;
    if (nl == nullptr && !complete_) {
      while (end > pos_ && (static_cast<unsigned char>(text_[end - 1]) & 0xC0) == 0x80) --end;
      // With the loop above this holds back the last multi-byte character, which the window may
      // have cut: after a final C3 A9 both bytes wait for the next call.
      if (end > pos_ && static_cast<unsigned char>(text_[end - 1]) >= 0xC0) --end;
      if (end == pos_) return Step::kNeedMore;
    } else {
      in_line_comment_ = false;
    }
    // The line feed is left out and becomes whitespace in the next match.
    out.push_back({TokenType::CommentSingle, base + pos_, end - pos_});
    pos_ = end;
    was_dot_ = portugol_ ? was_dot_ : false;
    return Step::kProgress;
  }
  // Context that a match may change, restored when it needs more text.
  const std::vector<State> stack = stack_;
  // was_dot_ need not be saved, as it changes only once a match is accepted.
  const bool saved[] = {in_function_block_, in_property_block_, next_is_function_,
                        next_is_property_, collect_labels_};
  const int balance[] = {brace_balance_[0], brace_balance_[1]};
  TokenType t = TokenType::Error;
  size_t n;
  switch (stack_.back()) {
    case State::kInitial:
      n = Initial(t);
      break;
    case State::kString:
      n = InString(t);
      break;
    default:
      n = portugol_ ? 0 : InAsm(t);
      break;
  }
  // pos_ has not moved, so the call enters the branch for line comments at the "//" and makes it
  // part of the token. It goes no deeper than that one level.
  if (in_line_comment_) return Run(out, base);
  if (n == kMore) {
    stack_ = stack;
    in_function_block_ = saved[0];
    in_property_block_ = saved[1];
    next_is_function_ = saved[2];
    next_is_property_ = saved[3];
    collect_labels_ = saved[4];
    brace_balance_[0] = balance[0];
    brace_balance_[1] = balance[1];
    // Name adds a label only once nothing needs more.
    return Step::kNeedMore;
  }
  // An Error covers a whole character, never a part of its bytes, and always moves on, so that the
  // scan cannot stall.
  if (n == 0) {
    // No pattern matched: one character of Error.
    n = CharLength(text_ + pos_, Left(pos_), complete_);
    if (n == 0) return Step::kNeedMore;
    t = TokenType::Error;
  }
  const std::string_view match(text_ + pos_, n);
  out.push_back({t, base + pos_, n});
  pos_ += n;
  if (!portugol_ && t != TokenType::TextWhitespace) {
    // Python's strip: a match of whitespace alone keeps the last answer.
    size_t at = 0;
    while (size_t s = PythonSpaceAt(match.data() + at, match.size() - at)) at += s;
    // The loop above still matters after the type test, because a string's run of blanks has the
    // type LiteralString and must not clear the flag either.
    if (at < match.size()) was_dot_ = match == ".";
  }
  return Step::kProgress;
}

}  // namespace

// The nesting arguments are ignored, as this scanner starts no other lexer.
std::unique_ptr<StreamLexer> NewDelphiLexer(const LexerDef* def, const Nest&, int) {
  return std::make_unique<Delphi>(def);
}

}  // namespace murvex::syntax
