#include "syntax/engine/stream_lexer.h"

#include "syntax/engine/runtime.h"

namespace murvex::syntax {
namespace {

// Text before the lexer's position that is kept: enough for any look-behind
// (in bytes, at four per character), and compacting waits until this much
// has been consumed many times over, so that its copying costs little.
constexpr size_t kKeepBytes = 4 * kMaxLookBehind + 4;
constexpr size_t kCompactAfter = 256 * 1024;

}  // namespace

void CompactWindow(std::string& window, size_t& origin, StreamLexer& lexer) {
  const size_t pos = lexer.pos();
  if (pos < kCompactAfter) return;
  size_t cut = pos - kKeepBytes;
  while (cut > 0 && (static_cast<unsigned char>(window[cut]) & 0xC0) == 0x80) --cut;
  window.erase(0, cut);
  origin += cut;
  lexer.Rebase(cut);
}

}  // namespace murvex::syntax
