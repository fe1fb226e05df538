// ERB's tags around Ruby (hand_written.h).
#include <algorithm>
#include <cstring>
#include <string_view>

#include "syntax/engine/machine.h"
#include "syntax/lexers/hand_written.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

class Erb final : public WindowLexer {
 public:
  Erb(const LexerDef* def, const Nest& nest, int depth)
      : ruby_(ShippedDef(def->root_lexer)), nest_(nest), depth_(depth) {}

  // One byte before the position stays: a "%" starts a line tag only
  // after a line feed.
  size_t pos() const override { return pos_ > 0 ? pos_ - 1 : 0; }
  void Rebase(size_t n) override {
    pos_ -= n;
    scan_ -= n;
    origin_ += n;
  }
  Result<Step> Run(std::vector<Span>& out, size_t base) override;

 private:
  // What the text at pos_ is: a piece between tags (text, a comment's or
  // code after an opening tag) or the tag there.
  enum class Part { kText, kTag, kComment, kCode, kClosing };
  enum class Found { kTag, kUndecided, kNone };

  // The leftmost tag at or after pos_: its start at tag_ and length in
  // tag_len_ (kTag); kUndecided when one may start at tag_ but the window
  // ends before that is decided; kNone when the complete text has none.
  Found FindTag();
  // Whether a tag starts at i: its length, 0 for none, -1 when undecided.
  long TagAt(size_t i) const;
  bool AtLineStart(size_t i) const { return origin_ + i == 0 || text_[i - 1] == '\n'; }
  // The piece [pos_, end) as one token of type t.
  void Give(std::vector<Span>& out, TokenType t, size_t end, size_t base) {
    if (end > pos_) out.push_back({t, base + pos_, end - pos_});
    pos_ = end;
  }
  Status LexRuby(std::vector<Span>& out, size_t start, size_t end, size_t base) {
    if (end == start) return Status::Ok();
    return nest_.LexText(ruby_, nullptr, 0, text_ + start, end - start, out, base + start,
                         depth_ + 1);
  }
  // A cut at or before end that does not split a character, nor leave one
  // that the window may not hold whole before it.
  size_t CharCut(size_t end) const {
    auto continues = [&](size_t i) { return (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80; };
    if (end >= len_) {
      if (complete_) return len_;
      end = len_;
      while (end > pos_ && continues(end - 1)) --end;
      if (end > pos_ && static_cast<unsigned char>(text_[end - 1]) >= 0xC0) --end;
      return end;
    }
    while (end > pos_ && continues(end)) --end;
    return end;
  }

  const LexerDef* ruby_;
  const Nest& nest_;
  int depth_;
  size_t origin_ = 0;  // the offset of text_[0] in the whole text
  size_t scan_ = 0;  // no tag starts in [pos_, scan_)
  size_t tag_ = 0, tag_len_ = 0;
  Part part_ = Part::kText;
};

long Erb::TagAt(size_t i) const {
  const size_t left = len_ - i;
  auto need = [&](size_t n) { return left < n && !complete_; };
  const char c = text_[i];
  if (c == '<') {
    if (left < 2) return need(2) ? -1 : 0;
    if (text_[i + 1] != '%') return 0;
    if (left < 3) return need(3) ? -1 : 2;
    return std::strchr("%=#-", text_[i + 2]) != nullptr && text_[i + 2] != '\0' ? 3 : 2;
  }
  if (c == '-') {
    if (left < 3) return need(3) && (left < 2 || text_[i + 1] == '%') ? -1 : 0;
    return text_[i + 1] == '%' && text_[i + 2] == '>' ? 3 : 0;
  }
  if (c != '%') return 0;
  if (left < 2) return need(2) ? -1 : 0;
  if (text_[i + 1] == '>') return 2;
  if (text_[i + 1] == '%') {
    if (left < 3) return need(3) ? -1 : 0;
    return text_[i + 2] == '>' ? 3 : 0;
  }
  if (!AtLineStart(i)) return 0;
  // A line tag: "%", any character, and the rest of the line to its line
  // feed (left out), the next line's when that character is one.
  const void* nl = i + 2 < len_ ? std::memchr(text_ + i + 2, '\n', len_ - i - 2) : nullptr;
  if (nl != nullptr) return static_cast<const char*>(nl) - (text_ + i);
  if (complete_) return static_cast<long>(left);
  if (left > kMaxLookAhead) return static_cast<long>(CharCut(i + kMaxLookAhead) - i);
  return -1;
}

Erb::Found Erb::FindTag() {
  for (size_t i = std::max(scan_, pos_); i < len_; ++i) {
    const char c = text_[i];
    if (c != '<' && c != '%' && c != '-') continue;
    const long n = TagAt(i);
    if (n == 0) continue;
    scan_ = tag_ = i;
    if (n < 0) return Found::kUndecided;
    tag_len_ = static_cast<size_t>(n);
    return Found::kTag;
  }
  scan_ = len_;
  tag_ = len_;
  return complete_ ? Found::kNone : Found::kUndecided;
}

Result<StreamLexer::Step> Erb::Run(std::vector<Span>& out, size_t base) {
  const size_t first = out.size();
  while (out.size() == first) {
    if (part_ == Part::kTag || part_ == Part::kClosing) {
      const std::string_view tag(text_ + pos_, tag_len_);
      const bool closing = tag == "%>" || tag == "-%>";
      if (part_ == Part::kClosing) {
        Give(out, closing ? TokenType::CommentPreproc : TokenType::Other, pos_ + tag_len_, base);
        part_ = Part::kText;
      } else if (tag == "<%%" || tag == "%%>") {
        Give(out, TokenType::Other, pos_ + tag_len_, base);
        part_ = Part::kText;
      } else if (tag == "<%#") {
        Give(out, TokenType::CommentPreproc, pos_ + tag_len_, base);
        part_ = Part::kComment;
      } else if (tag == "<%" || tag == "<%=" || tag == "<%-") {
        Give(out, TokenType::CommentPreproc, pos_ + tag_len_, base);
        part_ = Part::kCode;
      } else if (closing) {
        Give(out, TokenType::Error, pos_ + tag_len_, base);
        part_ = Part::kText;
      } else {  // a line tag
        const size_t start = pos_;
        Give(out, TokenType::CommentPreproc, pos_ + 1, base);
        if (Status s = LexRuby(out, pos_, start + tag_len_, base); !s.ok()) return s;
        pos_ = start + tag_len_;
        part_ = Part::kText;
      }
      continue;
    }
    if (pos_ >= len_ && complete_) return Step::kEnd;
    const Found found = FindTag();
    if (part_ == Part::kCode) {
      // The code is lexed whole, up to its end or to the look-ahead's.
      size_t end = tag_;
      if (found == Found::kUndecided) {
        if (len_ - pos_ <= kMaxLookAhead) return Step::kNeedMore;
        end = CharCut(pos_ + kMaxLookAhead);
      }
      if (Status s = LexRuby(out, pos_, end, base); !s.ok()) return s;
      pos_ = end;
      if (found == Found::kTag && end == tag_) part_ = Part::kClosing;
      if (found == Found::kNone) return out.size() > first ? Step::kProgress : Step::kEnd;
      continue;
    }
    // Text and a comment's text come out as far as no tag can start.
    const TokenType type = part_ == Part::kText ? TokenType::Other : TokenType::Comment;
    if (found == Found::kUndecided) {
      Give(out, type, CharCut(tag_), base);
      return out.size() > first ? Step::kProgress : Step::kNeedMore;
    }
    Give(out, type, tag_, base);
    if (found == Found::kNone) return out.size() > first ? Step::kProgress : Step::kEnd;
    part_ = part_ == Part::kText ? Part::kTag : Part::kClosing;
  }
  return Step::kProgress;
}

}  // namespace

std::unique_ptr<StreamLexer> NewErbLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<Erb>(def, nest, depth);
}

}  // namespace murvex::syntax
