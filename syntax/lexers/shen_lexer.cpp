/*
 * Retypes the tokens that a table-driven machine finds, without changing where they start or how
 * long they are. Run lets the machine append its spans, then sends each new one through Symbol and
 * then Declarations, in that order, because the second pass tests the types that the first one
 * sets. Both passes look only backwards, at a few flags and a mode kept in the object. These last
 * from one Run to the next, so a declaration may be split between windows.
 */
#include "syntax/lexers/shen_lexer.h"

#include <string_view>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/engine/runtime.h"

namespace murvex::syntax {
namespace {

// The retypes of a kShen lexer (engine/lexer_def.h).
constexpr size_t kDeclarations = 0, kBuiltinsAnywhere = 1, kFirstMapping = 2;

// Python's str.istitle() for ASCII: every run of letters is one capital
// and lower case letters after it, and there is a letter.
bool IsTitle(std::string_view w) {
  // A character that is no letter starts a new run: "Ab-Cd" passes, while "AB", "aB", "A1b" and
  // "12" fail.
  bool after_letter = false, letters = false;
  for (const char c : w) {
    const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    if ((upper && after_letter) || (lower && !after_letter)) return false;
    after_letter = upper || lower;
    letters = letters || after_letter;
  }
  return letters;
}

bool Relevant(TokenType t) {
  return t != TokenType::Text && t != TokenType::TextWhitespace &&
         t != TokenType::CommentSingle && t != TokenType::CommentMultiline;
}

class Shen final : public StreamLexer {
 public:
  Shen(const LexerDef* def, const Nest& nest, int depth)
      : def_(def), rt_(LexerRuntime::For(def)), machine_(def, nest, depth) {}

  void SetSubject(const char* text, size_t len, bool complete) override {
    text_ = text;
    machine_.SetSubject(text, len, complete);
  }
  size_t pos() const override { return machine_.pos(); }
  // Only the machine holds a position; the state of the two passes has no offsets to move.
  void Rebase(size_t n) override { machine_.Rebase(n); }

  Result<Step> Run(std::vector<Span>& out, size_t base) override {
    const size_t first = out.size();
    Result<Step> step = machine_.Run(out, base);
    if (step.ok()) {
      // Starts at first, since spans that were in out before this call must not be retyped or
      // change the state again.
      for (size_t i = first; i < out.size(); ++i) {
        Span& s = out[i];
        // Span starts count from base, text_ from the window: with base 100, a start of 104 is
        // text_ + 4.
        const std::string_view v(text_ + (s.start - base), s.len);
        s.type = Declarations(Symbol(s.type, v), v);
      }
    }
    return step;
  }

 private:
  // Pygments' _process_symbols.
  TokenType Symbol(TokenType t, std::string_view v) {
    if (after_paren_ && (t == TokenType::Literal || t == TokenType::NameVariable)) {
      t = TokenType::NameFunction;
      // The first list that holds the word wins, so the order of the retypes matters.
      for (size_t r = kFirstMapping; r < def_->retypes_count; ++r) {
        if (rt_.InWords(r, v)) {
          t = static_cast<TokenType>(def_->retypes[r].to);
          break;
        }
      }
    } else if (t == TokenType::Literal && rt_.InWords(kBuiltinsAnywhere, v)) {
      t = TokenType::NameBuiltin;
    }
    // Set for every token, so even whitespace between the parenthesis and the word clears it.
    after_paren_ = v == "(" && t == TokenType::Punctuation;
    return t;
  }

  // Pygments' _process_declarations and the generators it hands on to.
  TokenType Declarations(TokenType t, std::string_view v) {
    const bool literal = t == TokenType::Literal;
    switch (mode_) {
      case Mode::kTop:
        if (Relevant(t)) {
          if (decl_after_paren_ && t == TokenType::Keyword && rt_.InWords(kDeclarations, v)) {
            mode_ = Mode::kName;
            declaration_ = v == "datatype" ? Declaration::kDatatype
                           : v == "package" ? Declaration::kPackage
                           : v == "define"  ? Declaration::kDefine
                                            : Declaration::kOther;
          }
          decl_after_paren_ = v == "(" && t == TokenType::Punctuation;
        }
        return t;
      case Mode::kName:
        // The first relevant token uses up the declaration even when it is no literal and keeps
        // its type.
        if (!Relevant(t)) return t;
        switch (declaration_) {
          case Declaration::kDatatype:
            mode_ = Mode::kDatatype;
            return literal ? TokenType::KeywordType : t;
          case Declaration::kPackage:
            mode_ = Mode::kTop;
            return literal ? TokenType::NameNamespace : t;
          case Declaration::kDefine:
            mode_ = Mode::kDefineBody;
            return literal ? TokenType::NameFunction : t;
          case Declaration::kOther:
            mode_ = Mode::kTop;
            return literal ? TokenType::NameFunction : t;
        }
        return t;
      case Mode::kDatatype:
        // The rest of the text: a literal after a colon is a type.
        if (after_colon_ && literal) t = TokenType::KeywordType;
        // Tests the type just changed: in ": : x" the second colon becomes a type itself, so x
        // stays a literal.
        if (Relevant(t)) after_colon_ = t == TokenType::Literal && v == ":";
        return t;
      case Mode::kDefineBody:
        // Only a brace that is the first relevant token after the name opens a signature.
        if (!Relevant(t)) return t;
        if (literal && v == "{") {
          mode_ = Mode::kSignature;
          return TokenType::Punctuation;
        }
        mode_ = Mode::kTop;
        return t;
      case Mode::kSignature:
        if (literal && v == "}") {
          mode_ = Mode::kTop;
          return TokenType::Punctuation;
        }
        // Symbol has already made a word after "(" a function, so that type is accepted here too.
        // "A" becomes a variable, "number" a type.
        if (literal || t == TokenType::NameFunction) {
          return IsTitle(v) ? TokenType::NameVariable : TokenType::KeywordType;
        }
        return t;
    }
    return t;
  }

  const LexerDef* def_;
  LexerRuntime& rt_;
  Machine machine_;
  const char* text_ = nullptr;
  bool after_paren_ = false;       // the last token was "(" (of the symbols' pass)
  bool decl_after_paren_ = false;  // the last relevant token was "(" (of the declarations')
  enum class Mode { kTop, kName, kDatatype, kDefineBody, kSignature } mode_ = Mode::kTop;
  enum class Declaration { kDatatype, kPackage, kDefine, kOther } declaration_{};
  bool after_colon_ = false;
};

}  // namespace

// The lexer keeps def as a pointer, so def must outlive it.
std::unique_ptr<StreamLexer> NewShenLexer(const LexerDef* def, const Nest& nest, int depth) {
  return std::make_unique<Shen>(def, nest, depth);
}

}  // namespace murvex::syntax
