/*
 * Splits JSON text, comments included, into typed spans one character at a time, with its state in
 * fields so that Run can stop at a window's end and resume there. A character either extends the
 * open token or ends it, and one that ends it is then judged afresh as the start of the next.
 * Closed strings go to queue_ with the spaces and comments after them, and a colon retypes the
 * strings there before their release. Finish settles what is still open at the text's end.
 */
#include "syntax/lexers/json_lexer.h"

#include <deque>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

bool IsJsonSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool IsJsonInteger(char c) { return c == '-' || (c >= '0' && c <= '9'); }
// These only continue a number and make it a float. In 1e-5 the e sets in_float_, and the minus
// passes as an integer character.
bool IsJsonFloat(char c) { return c == '.' || c == 'e' || c == 'E' || c == '+'; }
bool IsJsonConstant(char c) {
  return c == 't' || c == 'r' || c == 'u' || c == 'e' || c == 'f' || c == 'a' || c == 'l' ||
         c == 's' || c == 'n';
}
bool IsJsonHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The colon is left out so that it starts a token of its own: "]:" gives two tokens, but ":[{" is
// one, as brackets may extend the colon's run.
bool IsJsonPunctuation(char c) { return c == '{' || c == '}' || c == '[' || c == ']' || c == ','; }

// Positions are kept from the start of the text (origin_ is that of the
// subject), so that the waiting tokens need no moving when it is rebased.
class JsonLexer final : public StreamLexer {
 public:
  // A lexer that wraps JSON's retypes its tokens (JSON-LD its keys).
  explicit JsonLexer(const LexerDef* def)
      : rt_(def->retypes_count != 0 ? &LexerRuntime::For(def) : nullptr) {}
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override;
  // Held back to the first waiting token, since done() may still read that token's text from the
  // window to retype it.
  size_t pos() const override {
    return (queue_.empty() ? start_ : std::min(start_, queue_.front().start)) - origin_;
  }
  void Rebase(size_t n) override { origin_ += n; }

 private:
  void Yield(std::vector<Span>& out, TokenType t, size_t s, size_t e) {
    if (e > s) out.push_back({t, s, e - s});
  }
  // Spaces and comments must wait behind a queued string, or they would come out ahead of it.
  void QueueOrYield(std::vector<Span>& out, TokenType t, size_t s, size_t e) {
    if (!queue_.empty()) {
      if (e > s) queue_.push_back({t, s, e - s});
    } else {
      Yield(out, t, s, e);
    }
  }
  void Flush(std::vector<Span>& out) {
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
  }
  // The tokens of the text's end, once.
  void Finish(std::vector<Span>& out);

  LexerRuntime* rt_;
  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = false;
  size_t origin_ = 0;
  bool ended_ = false;

  // At most one of these states is open at a time, and Run's else-if chain relies on that. The
  // exceptions refine another state: in_escape_ a string, in_float_ a number, expect_closer_ a
  // block comment.
  bool in_string_ = false, in_escape_ = false, in_whitespace_ = false, in_constant_ = false;
  bool in_number_ = false, in_float_ = false, in_punctuation_ = false;
  bool in_comment_single_ = false, in_comment_multiline_ = false;
  bool expect_opener_ = false, expect_closer_ = false;
  int in_unicode_escape_ = 0;
  // start_ is where the open token begins, stop_ the next byte to read.
  size_t start_ = 0, stop_ = 0;
  // When not empty, it begins with a string, as QueueOrYield adds only behind one.
  std::deque<Span> queue_;
};

Result<StreamLexer::Step> JsonLexer::Run(std::vector<Span>& out, size_t base) {
  if (ended_) return Step::kEnd;
  // The spans are made from the start of the text and moved to base here.
  const size_t first = out.size();
  // May wrap below zero, which the later addition undoes: with origin_ 100 and base 40, a token at
  // 130 comes out at 70.
  const size_t shift = base - origin_;
  auto done = [&](Step step) {
    for (size_t i = first; i < out.size(); ++i) {
      // Retyping comes before the shift because the text is looked up by the unshifted start.
      if (rt_) rt_->Retype(out[i].type, {text_ + (out[i].start - origin_), out[i].len}, 0, UINT8_MAX);
      out[i].start += shift;
    }
    return out.size() > first ? Step::kProgress : step;
  };
  while (out.size() == first) {
    const size_t at = stop_ - origin_;
    if (at >= len_) {
      if (!complete_) return done(Step::kNeedMore);
      Finish(out);
      // Finish may have given tokens, in which case this call reports kProgress and the next one
      // kEnd.
      ended_ = true;
      return done(Step::kEnd);
    }
    const size_t clen = CharLength(text_ + at, len_ - at, complete_);
    if (clen == 0) return done(Step::kNeedMore);
    if (!queue_.empty() && stop_ - queue_.front().start >= kMaxLookAhead) Flush(out);
    const char c = text_[at];
    bool evaluate = true;
    if (in_string_) {
      if (in_unicode_escape_) {
        if (IsJsonHex(c)) {
          if (--in_unicode_escape_ == 0) in_escape_ = false;
        } else {
          in_unicode_escape_ = 0;
          in_escape_ = false;
        }
      } else if (in_escape_) {
        if (c == 'u') {
          in_unicode_escape_ = 4;
        } else {
          in_escape_ = false;
        }
      } else if (c == '\\') {
        in_escape_ = true;
      } else if (c == '"') {
        queue_.push_back({TokenType::LiteralStringDouble, start_, stop_ + 1 - start_});
        in_string_ = in_escape_ = false;
        in_unicode_escape_ = 0;
      }
      evaluate = false;
    } else if (in_whitespace_) {
      if (IsJsonSpace(c)) {
        evaluate = false;
      } else {
        QueueOrYield(out, TokenType::TextWhitespace, start_, stop_);
        in_whitespace_ = false;
      }
    } else if (in_constant_) {
      if (IsJsonConstant(c)) {
        evaluate = false;
      } else {
        // Yielding directly keeps the order, as the queue was flushed when the constant began. The
        // same holds for numbers and punctuation.
        Yield(out, TokenType::KeywordConstant, start_, stop_);
        in_constant_ = false;
      }
    } else if (in_number_) {
      if (IsJsonInteger(c)) {
        evaluate = false;
      } else if (IsJsonFloat(c)) {
        in_float_ = true;
        evaluate = false;
      } else {
        Yield(out, in_float_ ? TokenType::LiteralNumberFloat : TokenType::LiteralNumberInteger,
              start_, stop_);
        in_number_ = in_float_ = false;
      }
    } else if (in_punctuation_) {
      if (IsJsonPunctuation(c)) {
        evaluate = false;
      } else {
        Yield(out, TokenType::Punctuation, start_, stop_);
        in_punctuation_ = false;
      }
    } else if (in_comment_single_) {
      if (c != '\n') {
        evaluate = false;
      } else {
        // The line feed is not part of the comment; evaluate stays true, so it opens a white space
        // token.
        QueueOrYield(out, TokenType::CommentSingle, start_, stop_);
        in_comment_single_ = false;
      }
    } else if (in_comment_multiline_) {
      if (c == '*') {
        expect_closer_ = true;
      } else if (expect_closer_) {
        expect_closer_ = false;
        if (c == '/') {
          QueueOrYield(out, TokenType::CommentMultiline, start_, stop_ + 1);
          in_comment_multiline_ = false;
        }
      }
      evaluate = false;
    } else if (expect_opener_) {
      expect_opener_ = false;
      if (c == '/') {
        in_comment_single_ = true;
        evaluate = false;
      } else if (c == '*') {
        in_comment_multiline_ = true;
        evaluate = false;
      } else {
        // A lone slash is an error, and the character after it is still evaluated below.
        Flush(out);
        Yield(out, TokenType::Error, start_, stop_);
      }
    }
    if (evaluate) {
      start_ = stop_;
      if (c == '"') {
        in_string_ = true;
      } else if (IsJsonSpace(c)) {
        in_whitespace_ = true;
      } else if (c == 'f' || c == 'n' || c == 't') {
        Flush(out);
        in_constant_ = true;
      } else if (IsJsonInteger(c)) {
        Flush(out);
        in_number_ = true;
      } else if (c == ':') {
        // Every string waiting is retyped, so in "a" "b": both become NameTag.
        for (Span& s : queue_) {
          if (s.type == TokenType::LiteralStringDouble) s.type = TokenType::NameTag;
        }
        Flush(out);
        in_punctuation_ = true;
      } else if (IsJsonPunctuation(c)) {
        Flush(out);
        in_punctuation_ = true;
      } else if (c == '/') {
        // No flush here: a comment may stand between a key and its colon.
        expect_opener_ = true;
      } else {
        Flush(out);
        Yield(out, TokenType::Error, stop_, stop_ + clen);
      }
    }
    stop_ += clen;
  }
  return done(Step::kProgress);
}

// Called with stop_ at the end of the text. Strings still queued met no colon and keep their
// string type; an unclosed string or block comment becomes one Error token.
void JsonLexer::Finish(std::vector<Span>& out) {
  Flush(out);
  TokenType rest = TokenType::None;
  if (in_string_) {
    rest = TokenType::Error;
  } else if (in_float_) {
    rest = TokenType::LiteralNumberFloat;
  } else if (in_number_) {
    rest = TokenType::LiteralNumberInteger;
  } else if (in_constant_) {
    rest = TokenType::KeywordConstant;
  } else if (in_whitespace_) {
    rest = TokenType::TextWhitespace;
  } else if (in_punctuation_) {
    rest = TokenType::Punctuation;
  } else if (in_comment_single_) {
    rest = TokenType::CommentSingle;
  } else if (in_comment_multiline_ || expect_opener_) {
    rest = TokenType::Error;
  }
  if (rest != TokenType::None) Yield(out, rest, start_, stop_);
}

}  // namespace

std::unique_ptr<StreamLexer> NewJsonLexer(const LexerDef* def) {
  return std::make_unique<JsonLexer>(def);
}

}  // namespace murvex::syntax
