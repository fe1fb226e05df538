#include "syntax/lexers/mime.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "syntax/engine/machine.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

// Python's str.isspace() for the ASCII characters.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f); }

bool AllSpace(const char* text, size_t len) {
  for (size_t i = 0; i < len; ++i) {
    if (!IsSpace(text[i])) return false;
  }
  return true;
}

// The end of the next token of plain text from pos: its line, with its
// line feed, or a piece of kPiece bytes of a longer line (not inside a
// character), so that the tokens do not depend on how the text is read;
// pos when the window ends before that is known.
constexpr size_t kPiece = 64 * 1024;
size_t PlainEnd(const char* text, size_t pos, size_t len, bool complete) {
  const size_t stop = std::min(len, pos + kPiece);
  if (const void* nl = memchr(text + pos, '\n', stop - pos)) {
    return static_cast<size_t>(static_cast<const char*>(nl) - text) + 1;
  }
  if (stop == pos + kPiece) {
    size_t end = stop;
    while (end > pos + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
  }
  return complete ? len : pos;
}

class Plain final : public StreamLexer {
 public:
  explicit Plain(TokenType t) : type_(t) {}
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override {
    if (pos_ >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
    const size_t end = PlainEnd(text_, pos_, len_, complete_);
    if (end == pos_) return Step::kNeedMore;
    out.push_back({type_, base + pos_, end - pos_});
    pos_ = end;
    return Step::kProgress;
  }
  size_t pos() const override { return pos_; }
  void Rebase(size_t n) override { pos_ -= n; }

 private:
  TokenType type_;
  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = false;
  size_t pos_ = 0;
};

class BodyPart final : public StreamLexer {
 public:
  BodyPart(const LexerDef* def, const Nest& nest, int depth)
      : def_(def), nest_(nest), depth_(depth) {}
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override {
    if (!inner_) {
      // Other for a part of white space only, which only its end shows.
      while (scanned_ < len_ && IsSpace(text_[scanned_])) ++scanned_;
      if (scanned_ == len_ && !complete_ && len_ < kMaxLookAhead) return Step::kNeedMore;
      if (def_ == nullptr || (scanned_ == len_ && complete_)) {
        inner_ = NewPlainLexer(TokenType::Other);
      } else if (depth_ + 1 >= kMaxDepth) {
        inner_ = NewPlainLexer(TokenType::Text);
      } else {
        // Plain text (the common body) as Text in a token per window, as
        // the plain-text lexer gives it line by line.
        static const LexerDef* const text = FindByAlias("text");
        inner_ = def_ == text ? NewPlainLexer(TokenType::Text)
                              : nest_.NewLexer(def_, nullptr, 0, depth_ + 1);
      }
    }
    inner_->SetSubject(text_, len_, complete_);
    return inner_->Run(out, base);
  }
  size_t pos() const override { return inner_ ? inner_->pos() : 0; }
  void Rebase(size_t n) override {
    if (inner_) inner_->Rebase(n);
  }

 private:
  const LexerDef* def_;
  const Nest& nest_;
  int depth_;
  std::unique_ptr<StreamLexer> inner_;
  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = false;
  size_t scanned_ = 0;  // white space only before it
};

class Multipart final : public StreamLexer {
 public:
  Multipart(std::string boundary, const LexerDef* part, const Nest& nest, int depth)
      : line_a_("--" + boundary + "\n"),
        line_b_("--" + boundary + "--\n"),
        part_(part),
        nest_(nest),
        depth_(depth) {}
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override {
    for (;;) {
      if (phase_ == Phase::kSuffix || (complete_ && line_ >= len_)) {
        // The text after the last boundary line (or before the first).
        phase_ = Phase::kSuffix;
        if (pos_ >= len_) return complete_ ? Step::kEnd : Step::kNeedMore;
        const size_t end = PlainEnd(text_, pos_, len_, complete_);
        if (end == pos_) return Step::kNeedMore;
        out.push_back({TokenType::Text, base + pos_, end - pos_});
        pos_ = line_ = end;
        return Step::kProgress;
      }
      size_t end;
      if (phase_ == Phase::kPrefix) {
        // Text before the first boundary, a token a line (or a piece of a
        // long line, which cannot be a boundary).
        end = PlainEnd(text_, pos_, len_, complete_);
        if (end == pos_) return Step::kNeedMore;
        if (text_[end - 1] != '\n') {
          out.push_back({TokenType::Text, base + pos_, end - pos_});
          pos_ = line_ = end;
          mid_line_ = true;
          return Step::kProgress;
        }
      } else {
        const size_t from = std::max(line_, scanned_);
        const void* nl = memchr(text_ + from, '\n', len_ - from);
        if (nl == nullptr) {
          if (len_ - pos_ > kMaxLookAhead) {
            phase_ = Phase::kSuffix;
            continue;
          }
          if (complete_) {
            line_ = len_;  // a last line without a line feed ends nothing
            continue;
          }
          scanned_ = len_;
          return Step::kNeedMore;
        }
        end = static_cast<size_t>(static_cast<const char*>(nl) - text_) + 1;
      }
      const std::string_view line(text_ + line_, end - line_);
      const bool boundary = !mid_line_ && (line == line_a_ || line == line_b_);
      mid_line_ = false;
      if (!boundary) {
        line_ = end;
        if (phase_ == Phase::kPrefix) {
          out.push_back({TokenType::Text, base + pos_, end - pos_});
          pos_ = end;
          return Step::kProgress;
        }
        if (line_ - pos_ > kMaxLookAhead) phase_ = Phase::kSuffix;
        continue;
      }
      const size_t at = line_;
      if (phase_ == Phase::kPrefix) {
        if (at > pos_) out.push_back({TokenType::Text, base + pos_, at - pos_});
        phase_ = Phase::kParts;
      } else if (Status s = LexPart(out, base, at); !s.ok()) {
        return s;
      }
      out.push_back({TokenType::LiteralStringDelimiter, base + at, end - at});
      pos_ = line_ = end;
      return Step::kProgress;
    }
  }
  size_t pos() const override { return pos_; }
  void Rebase(size_t n) override {
    pos_ -= n;
    line_ -= n;
    scanned_ = scanned_ > n ? scanned_ - n : 0;
  }

 private:
  // The part from pos_ to end, which a boundary line follows.
  Status LexPart(std::vector<Span>& out, size_t base, size_t end) {
    const size_t len = end - pos_;
    if (len == 0) return Status::Ok();
    if (part_ == nullptr || AllSpace(text_ + pos_, len)) {
      out.push_back({TokenType::Other, base + pos_, len});
      return Status::Ok();
    }
    if (depth_ + 1 >= kMaxDepth) {
      out.push_back({TokenType::Text, base + pos_, len});
      return Status::Ok();
    }
    return nest_.LexText(part_, nullptr, 0, text_ + pos_, len, out, base + pos_, depth_ + 1);
  }

  enum class Phase { kPrefix, kParts, kSuffix };
  const std::string line_a_, line_b_;
  const LexerDef* part_;
  const Nest& nest_;
  int depth_;
  Phase phase_ = Phase::kPrefix;
  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = false;
  size_t pos_ = 0;         // the first byte without a token: the current part's start
  size_t line_ = 0;        // the next line to look at
  bool mid_line_ = false;  // line_ is inside a line given in pieces
  size_t scanned_ = 0;     // no line feed from line_ up to here
};

}  // namespace

std::unique_ptr<StreamLexer> NewPlainLexer(TokenType t) { return std::make_unique<Plain>(t); }

std::unique_ptr<StreamLexer> NewBodyPartLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<BodyPart>(def, nest, depth);
}

std::unique_ptr<StreamLexer> NewMultipartLexer(std::string boundary, const LexerDef* part,
                                               const Nest& nest, int depth) {
  return std::make_unique<Multipart>(std::move(boundary), part, nest, depth);
}

}  // namespace murvex::syntax
