#include "syntax/tokenise.h"

#include <vector>

#include "syntax/runtime.h"
#include "syntax/stream_lexer.h"

namespace murvex::syntax {
namespace {

class Stream final : public TokenStream {
 public:
  Stream(const LexerDef* def, std::unique_ptr<TextSource> source)
      : def_(def), source_(std::move(source)), lexer_(NewStreamLexer(def)) {}

  Status Start() {
    // The first state is prepared now, so that a lexer that cannot be
    // prepared fails before any output (the native lexers without rules of
    // their own prepare their parts as they meet them).
    if (def_->states[def_->root_state].rules_count == 0) return Status::Ok();
    if (Result<const std::vector<pcre2_code*>*> s = LexerRuntime::For(def_).State(def_->root_state);
        !s.ok()) {
      return s.status();
    }
    return Status::Ok();
  }

  bool Next(Token& t) override {
    while (head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
      if (done_) return false;
      // Consumed text is forgotten only between tokens, when no queued
      // token points into the buffer.
      CompactWindow(buf_, base_, *lexer_);
      lexer_->SetSubject(buf_.data(), buf_.size(), eof_);
      switch (lexer_->Run(queue_, base_)) {
        case StreamLexer::Step::kProgress:
          break;
        case StreamLexer::Step::kNeedMore:
          if (Status s = ReadMore(); !s.ok()) {
            status_ = s;
            done_ = true;
          }
          break;
        case StreamLexer::Step::kEnd:
          done_ = true;
          break;
        case StreamLexer::Step::kError:
          status_ = Error{lexer_->error()};
          done_ = true;
          break;
      }
    }
    const Span& s = queue_[head_++];
    t.type = s.type;
    t.text = std::string_view(buf_.data() + (s.start - base_), s.len);
    return true;
  }

  Status status() const override { return status_; }

 private:
  Status ReadMore() {
    Result<bool> more = source_->ReadMore(buf_);
    if (!more.ok()) return more.status();
    if (!more.value() || source_->AtEnd()) eof_ = true;
    return Status::Ok();
  }

  const LexerDef* def_;
  std::unique_ptr<TextSource> source_;
  std::unique_ptr<StreamLexer> lexer_;
  std::string buf_;  // the text from offset base_ of the whole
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
