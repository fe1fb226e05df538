// A lexer run over a text that is still being read: the table machine, the
// JSON tokeniser and the lexers that splice another lexer's tokens into
// their own all take their text in growing windows and give tokens as soon
// as what follows cannot change them.
//
// Internal to syntax/ (tokenise.cpp, the machine and the lexers of lexers/).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "syntax/engine/lexer_def.h"
#include "syntax/token.h"

namespace murvex::syntax {

// A token as a lexer emits it: a span of its subject.
struct Span {
  TokenType type;
  size_t start;
  size_t len;
};

// How far past its start a region handed to another lexer (a heredoc's
// body, a script element, a JSON key waiting for its colon) is looked for.
// A region that does not end within it is lexed as if its end were not in
// the file at all, so that no lexer holds more than this before its first
// token.
inline constexpr size_t kMaxLookAhead = 1024 * 1024;

class StreamLexer {
 public:
  enum class Step { kProgress, kNeedMore, kEnd };

  virtual ~StreamLexer() = default;

  // The subject: text[0, len), the whole text when complete, else the
  // window read so far; positions are offsets into it. It stays valid until
  // the next call of SetSubject.
  virtual void SetSubject(const char* text, size_t len, bool complete) = 0;
  // One step, its tokens (any number, in order, covering the text once)
  // appended to out with starts offset by base. kNeedMore: a longer window
  // is needed to go on. Fails when a state of a lexer cannot be prepared.
  virtual Result<Step> Run(std::vector<Span>& out, size_t base) = 0;
  // The first subject offset still needed: no later token starts before it.
  virtual size_t pos() const = 0;
  // Moves the subject's origin forward by n <= pos() bytes (text before it
  // forgotten).
  virtual void Rebase(size_t n) = 0;
};

// A lexer that reads its window itself, from the position it still needs:
// the subject and that position, kept as every such lexer keeps them.
class WindowLexer : public StreamLexer {
 public:
  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    len_ = len;
    complete_ = complete;
  }
  size_t pos() const override { return pos_; }
  void Rebase(size_t n) override { pos_ -= n; }

 protected:
  const char* text_ = nullptr;
  size_t len_ = 0;
  bool complete_ = false;
  size_t pos_ = 0;
};

// Forgets the text of window (whose first byte is at offset origin of the
// whole) before what lexer still needs, less what look-behind may see, and
// rebases lexer to match; only once that much is worth the copying. Call it
// only between tokens, when no token handed out points into window.
void CompactWindow(std::string& window, size_t& origin, StreamLexer& lexer);

}  // namespace murvex::syntax
