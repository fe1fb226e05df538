#include "syntax/tokenise.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/engine/runtime.h"
#include "syntax/engine/stream_lexer.h"
#include "syntax/lexer.h"
#include "syntax/lexers/any_lexer.h"

namespace murvex::syntax {
namespace {

class Stream final : public TokenStream {
 public:
  Stream(const LexerDef* def, std::unique_ptr<TextSource> source)
      : def_(def),
        source_(std::move(source)),
        lexer_(NewStreamLexer(def)),
        work_start_(Work().spent) {
    SetBudget();
  }
  // The budget is this stream's while it lives; nested lexings stop at it.
  ~Stream() override { Work().limit = UINT64_MAX; }

  Status Start() {
    // The first state is prepared now, so that a lexer that cannot be
    // prepared fails before any output (the lexers of lexers/ without rules of
    // their own prepare their parts as they meet them).
    if (def_->states[def_->start_state].rules_count == 0) return Status::Ok();
    if (Result<const std::vector<pcre2_code*>*> s = LexerRuntime::For(def_).State(def_->start_state);
        !s.ok()) {
      return s.status();
    }
    return Status::Ok();
  }

  bool Next(Token& t) override {
    size_t len = 0;
    do {
      if (!Lex()) return false;
      const Span& s = queue_[head_++];
      emitted_end_ = s.start + s.len;
      // The line feed added at the end is not the text's.
      len = std::min(s.len, end_ - std::min(end_, s.start));
      t.type = s.type;
      t.text = std::string_view(buf_.data() + (s.start - base_), len);
    } while (len == 0);
    return true;
  }

  Status status() const override { return status_; }

 private:
  // Lexes until a token is queued; false at the end of the tokens.
  bool Lex() {
    while (head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
      if (done_) return false;
      if (!plain_ && Work().Exhausted()) ToPlainText();
      // Consumed text is forgotten only between tokens, when no queued
      // token points into the buffer.
      CompactWindow(buf_, base_, *lexer_);
      lexer_->SetSubject(buf_.data(), buf_.size(), eof_);
      const Result<StreamLexer::Step> step = lexer_->Run(queue_, base_);
      if (!step.ok()) {
        status_ = step.status();
        done_ = true;
        continue;
      }
      switch (step.value()) {
        case StreamLexer::Step::kProgress:
          break;
        case StreamLexer::Step::kNeedMore:
          if (Status s = ReadAhead(); !s.ok()) {
            status_ = s;
            done_ = true;
          }
          break;
        case StreamLexer::Step::kEnd:
          done_ = true;
          break;
      }
    }
    return true;
  }

  // The limit of Work() for the text read so far.
  void SetBudget() {
    Work().limit = work_start_ + kWorkBase + kWorkPerByte * (base_ + buf_.size());
  }

  // Gives the rest of the text as plain text, from the end of the last
  // token given out; only between tokens.
  void ToPlainText() {
    const size_t from = emitted_end_ - base_;
    buf_.erase(0, from);
    base_ = emitted_end_;
    lexer_ = NewStreamLexer(FallbackLexer().def);
    plain_ = true;
  }

  // Reads more for a lexer that needs it: a block, or, when it needs more
  // again at the same position (a token longer than what was read), as much
  // again as it had, so that a long token is scanned a few times over, not
  // once for every block.
  Status ReadAhead() {
    const size_t pos = lexer_->pos();
    const size_t ahead = base_ + pos == need_at_ ? 2 * (buf_.size() - pos) : 0;
    need_at_ = base_ + pos;
    do {
      if (Status s = ReadMore(); !s.ok()) return s;
    } while (!eof_ && buf_.size() - pos < ahead);
    return Status::Ok();
  }

  Status ReadMore() {
    Result<bool> more = source_->ReadMore(buf_);
    if (!more.ok()) return more.status();
    SetBudget();
    if (!more.value() || source_->AtEnd()) {
      eof_ = true;
      // Lexed as if it ended in a line feed, as Pygments lexes a text
      // (its ensurenl): a rule that needs the line's end matches the last
      // line too. The line feed's tokens are not given out.
      end_ = base_ + buf_.size();
      if (buf_.empty() || buf_.back() != '\n') buf_.push_back('\n');
    }
    return Status::Ok();
  }

  const LexerDef* def_;
  std::unique_ptr<TextSource> source_;
  std::unique_ptr<StreamLexer> lexer_;
  bool plain_ = false;         // the budget is spent: the lexer is the fallback's
  uint64_t work_start_;        // Work().spent when the stream began
  size_t need_at_ = SIZE_MAX;  // where the lexer last needed more text
  size_t end_ = SIZE_MAX;      // the text's end, once read to it
  size_t emitted_end_ = 0;     // the end of the last token given out
  std::string buf_;            // the text from offset base_ of the whole
  size_t base_ = 0;
  bool eof_ = false;
  bool done_ = false;
  std::vector<Span> queue_;
  size_t head_ = 0;
  Status status_;
};

}  // namespace

Result<std::unique_ptr<TokenStream>> Tokenise(const Lexer& lexer,
                                              std::unique_ptr<TextSource> source) {
  auto stream = std::make_unique<Stream>(lexer.def, std::move(source));
  if (Status s = stream->Start(); !s.ok()) return s;
  return std::unique_ptr<TokenStream>(std::move(stream));
}

}  // namespace murvex::syntax
