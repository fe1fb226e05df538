/*
 * Builds the right lexer for a table's kind and runs lexers over regions of text. One stateless
 * object serves as the Nest: it passes itself to the lexers it makes, and they call back into it
 * for nested regions with a greater depth. NewLexer gives a lexer to be driven step by step,
 * LexText drives one to the end of a complete text.
 */
#include "syntax/lexers/any_lexer.h"

#include "syntax/engine/machine.h"
#include "syntax/lexers/hand_written.h"
#include "syntax/lexers/json_lexer.h"
#include "syntax/lexers/raw_token.h"
#include "syntax/lexers/shen_lexer.h"
#include "syntax/lexers/splice.h"
#include "syntax/lexers/tnt.h"

namespace murvex::syntax {
namespace {

// Has to name the same kinds as the switch in NewLexer. A kind missing here would be run by
// LexText on the table machine, past its own lexer.
bool OfTheMachine(const LexerDef* def) {
  return def->kind != LexerKind::kJson && def->kind != LexerKind::kDelegating &&
         def->kind != LexerKind::kMakefile && def->kind != LexerKind::kShellSession &&
         def->kind != LexerKind::kShen && def->kind != LexerKind::kConsole &&
         def->kind != LexerKind::kTnt && def->kind != LexerKind::kErb &&
         def->kind != LexerKind::kDelphi && def->kind != LexerKind::kLiterate &&
         def->kind != LexerKind::kRobotFramework && def->kind != LexerKind::kRawToken;
}

class Any final : public Nest {
 public:
  std::unique_ptr<StreamLexer> NewLexer(const LexerDef* def, const int16_t* ops, size_t count,
                                        int depth) const override {
    switch (def->kind) {
      case LexerKind::kJson:
        return NewJsonLexer(def);
      case LexerKind::kDelegating:
        return NewDelegatingLexer(def, *this, depth);
      case LexerKind::kMakefile:
        return NewMakefileLexer(def, *this, depth);
      case LexerKind::kShellSession:
        return NewShellSessionLexer(def, *this, depth);
      case LexerKind::kShen:
        return NewShenLexer(def, *this, depth);
      case LexerKind::kConsole:
        return NewConsoleLexer(def, *this, depth);
      case LexerKind::kTnt:
        return NewTntLexer(def);
      case LexerKind::kErb:
        return NewErbLexer(def, *this, depth);
      case LexerKind::kDelphi:
        return NewDelphiLexer(def, *this, depth);
      case LexerKind::kLiterate:
        return NewLiterateLexer(def, *this, depth);
      case LexerKind::kRobotFramework:
        return NewRobotFrameworkLexer(def, *this, depth);
      case LexerKind::kRawToken:
        return NewRawTokenLexer();
      default: {
        // Only the table machine takes the start states in ops; the kinds above are made without
        // them.
        auto m = std::make_unique<Machine>(def, *this, depth);
        m->PushStates(ops, count);
        return m;
      }
    }
  }

  Status LexText(const LexerDef* def, const int16_t* ops, size_t count, const char* text,
                 size_t len, std::vector<Span>& out, size_t base, int depth) const override {
    auto run = [&](StreamLexer& lexer) -> Status {
      lexer.SetSubject(text, len, true);
      const size_t first = out.size();
      for (;;) {
        if (Work().Exhausted()) {
          // Past the budget the rest of this text is plain text.
          const size_t done = out.size() > first ? out.back().start + out.back().len : base;
          if (done < base + len) out.push_back({TokenType::Text, done, base + len - done});
          return Status::Ok();
        }
        const Result<StreamLexer::Step> step = lexer.Run(out, base);
        if (!step.ok()) return step.status();
        // kNeedMore cannot happen on a complete subject.
        if (step.value() != StreamLexer::Step::kProgress) return Status::Ok();
      }
    };
    // The temporary owner lives until run has returned, so the reference stays valid.
    if (!OfTheMachine(def)) return run(*NewLexer(def, ops, count, depth));
    // The table machine, the common case, without a heap allocation.
    Machine m(def, *this, depth);
    m.PushStates(ops, count);
    return run(m);
  }
};

}  // namespace

const Nest& AnyLexer() {
  // Lexers keep a reference to this object, so it has to outlive them.
  static const Any any;
  return any;
}

}  // namespace murvex::syntax
