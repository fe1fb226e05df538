// The Python callbacks of Pygments' HTTP, MIME, REBOL and Csound lexers
// (and of those that share their kinds), which the
// tables name by Callback (engine/lexer_def.h): members of the machine. HTTP
// and MIME record what their headers say and, once the body begins, hand
// all the rest of the text to the lexer that the content type names
// (lexers/mime.h), as it streams.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "syntax/engine/machine.h"
#include "syntax/lexers/mime.h"
#include "syntax/lexers/mimetypes.h"
#include "syntax/lexers/strip.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values, which a
// plain char may give for bytes of 0x80 and up.
std::string Lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

// What re.sub(r'^(.*)/.*\+(.*)$', r'\1/\2', type) makes of a suffixed type
// (application/calendar+xml: application/xml); the type itself when the
// pattern does not match.
std::string GeneralType(std::string_view type) {
  // The last "+" is found first, then the last "/" before it, as the greedy groups would. For
  // application/vnd.api+json these are at 19 and 11, which gives application/json. In "a+b/c" no
  // "/" comes before the "+", so the type comes back unchanged.
  const size_t plus = type.rfind('+');
  if (plus == std::string_view::npos) return std::string(type);
  const size_t slash = type.rfind('/', plus);
  if (slash == std::string_view::npos) return std::string(type);
  return std::string(type.substr(0, slash + 1)) + std::string(type.substr(plus + 1));
}

}  // namespace

// Each case appends its tokens to out and sets new_pos to where lexing goes on. The offsets in ov,
// and those kept in g, count from text_, the window; base is what turns them into the offsets that
// spans carry.
Status Machine::RunHandOnCallback(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                                  std::vector<Span>& out, size_t base, size_t& new_pos) {
  const size_t start = ov[0], end = ov[1];
  size_t g[8][2];
  // A group that took no part in the match becomes an empty range at start, so the cases can use
  // groups 1 to 7 without checking them. g[0] is not filled in: the whole match is start and end.
  for (uint32_t i = 1; i < 8; ++i) {
    const bool set = i < pairs && ov[2 * i] != PCRE2_UNSET;
    g[i][0] = set ? ov[2 * i] : start;
    g[i][1] = set ? ov[2 * i + 1] : start;
  }
  auto emit = [&](TokenType t, size_t i) { Emit(out, t, g[i][0], g[i][1] - g[i][0], base); };
  auto text = [&](size_t i) { return std::string_view(text_ + g[i][0], g[i][1] - g[i][0]); };
  // Gives the rest of the text to def's lexer one level deeper. With no lexer, or at the depth
  // limit, a plain lexer of type otherwise takes its place, so rest_ is set either way.
  auto hand_on = [&](const LexerDef* def, TokenType otherwise) {
    rest_ = def != nullptr && depth_ + 1 < kMaxDepth ? nest_.NewLexer(def, nullptr, 0, depth_ + 1)
                                                     : NewPlainLexer(otherwise);
  };
  switch (static_cast<Callback>(a.lexer)) {
    case Callback::kHttpHeader: {
      if (Lower(text(1)) == "content-type") {
        std::string_view type = Strip(text(5));
        // Parameters are cut off, so "text/html; charset=utf-8" is kept as "text/html".
        if (const size_t semi = type.find(';'); semi != std::string_view::npos) {
          type = Strip(type.substr(0, semi));
        }
        content_type_ = type;
      }
      constexpr TokenType kGroups[] = {TokenType::NameAttribute, TokenType::Text,
                                       TokenType::Operator,      TokenType::Text,
                                       TokenType::Literal,       TokenType::Text};
      for (size_t i = 1; i <= 6; ++i) emit(kGroups[i - 1], i);
      new_pos = end;
      return Status::Ok();
    }
    // The type as recorded is tried first and its general form only when that finds no lexer, so a
    // lexer made for the suffixed type wins.
    case Callback::kHttpContent: {
      const LexerDef* def = nullptr;
      if (!content_type_.empty()) {
        def = FindByMimetype(content_type_);
        if (def == nullptr && content_type_.find('+') != std::string::npos) {
          def = FindByMimetype(GeneralType(content_type_));
        }
      }
      hand_on(def, TokenType::Text);
      // Nothing is consumed here: the matched text is already part of the body and must reach the
      // lexer in rest_.
      new_pos = start;
      return Status::Ok();
    }
    case Callback::kMimeHeader: {
      const std::string field = Lower(text(1));
      int16_t state = -1;
      for (uint16_t s = 0; s < def_->states_count; ++s) {
        const StateDef& sd = def_->states[s];
        if (std::string_view(def_->strings + sd.name, sd.name_len) == field) {
          state = static_cast<int16_t>(s);
        }
      }
      // A header may happen to share its name with some other state of the lexer, so only these
      // two fields may use the state found above. The rest become one comment token.
      if (field != "content-type" && field != "content-transfer-encoding") state = -1;
      if (state < 0) {
        Emit(out, TokenType::Comment, start, end - start, base);
        new_pos = end;
        return Status::Ok();
      }
      // The tag takes in the one byte after the name as well.
      Emit(out, TokenType::NameTag, g[1][0], g[1][1] + 1 - g[1][0], base);
      emit(TokenType::TextWhitespace, 2);
      // The value, lexed from the field's own state as a text of its own;
      // what it says is read back from its tokens.
      const size_t first = out.size();
      // At the depth limit the value is a single Text token. The loop below then finds nothing in
      // it, and the recorded type, boundary and encoding stay as they were.
      if (depth_ + 1 >= kMaxDepth) {
        emit(TokenType::Text, 3);
      } else {
        const int16_t ops[] = {static_cast<int16_t>(def_->root_state), state};
        if (Status s = nest_.LexText(def_, ops, 2, text_ + g[3][0], g[3][1] - g[3][0], out,
                                     base + g[3][0], depth_ + 1);
            !s.ok()) {
          return s;
        }
      }
      auto span_text = [&](size_t i) {
        return std::string_view(text_ + (out[i].start - base), out[i].len);
      };
      // Only tokens from first on belong to this value. "text/html" arrives as label, delimiter
      // and label, as kMimeContentType emits them, and is taken as one piece from the start of the
      // first to the end of the third.
      for (size_t i = first; i < out.size(); ++i) {
        const TokenType t = out[i].type;
        if (t == TokenType::NameLabel && i + 2 < out.size() &&
            out[i + 1].type == TokenType::LiteralStringDelimiter &&
            out[i + 2].type == TokenType::NameLabel) {
          content_type_ = std::string_view(text_ + (out[i].start - base),
                                           out[i + 2].start + out[i + 2].len - out[i].start);
          i += 2;
        } else if (t == TokenType::NameAttribute && Lower(span_text(i)) == "boundary" &&
                   i + 2 < out.size() && out[i + 1].type == TokenType::Operator &&
                   out[i + 2].type == TokenType::LiteralString &&
                   out[i + 2].start == out[i + 1].start + out[i + 1].len) {
          std::string_view b = Strip(span_text(i + 2));
          // A lone quote is both front and back; it yields an empty boundary, which kMimeBody
          // treats as none.
          if (!b.empty() && b.front() == '"' && b.back() == '"') {
            b = b.size() >= 2 ? b.substr(1, b.size() - 2) : std::string_view();
          }
          boundary_ = b;
        } else if (t == TokenType::NameConstant) {
          // Lower case here lets kMimeBody compare the encoding with plain lower-case names.
          transfer_encoding_ = Lower(span_text(i));
        }
      }
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kMimeContentType:
      Emit(out, TokenType::TextWhitespace, start, g[1][0] - start, base);
      emit(TokenType::NameLabel, 2);
      // The delimiter is the one byte right after group 2. kMimeHeader looks for exactly this run
      // of label, delimiter and label, so the types and their order must change together.
      Emit(out, TokenType::LiteralStringDelimiter, g[2][1], 1, base);
      emit(TokenType::NameLabel, 3);
      new_pos = end;
      return Status::Ok();
    case Callback::kMimeBody: {
      // At an empty line: its line feed, then the body.
      Emit(out, TokenType::TextWhitespace, start, 1, base);
      new_pos = start + 1;
      const std::string type = content_type_.empty() ? "text/plain" : content_type_;
      const std::string_view& cte = transfer_encoding_;
      // In any other encoding, such as base64, the bytes are not the content itself, so no lexer
      // is looked up for the type.
      const bool readable =
          cte.empty() || cte == "8bit" || cte == "7bit" || cte == "quoted-printable";
      const LexerDef* def = readable ? FindByMimetype(type) : nullptr;
      if (type.starts_with("multipart") && !boundary_.empty()) {
        rest_ = NewMultipartLexer(boundary_, def, nest_, depth_);
      } else {
        rest_ = NewBodyPartLexer(def, nest_, depth_);
      }
      return Status::Ok();
    }
    // When no rule matches, the word keeps the action's own token type.
    case Callback::kWordChain: {
      // The first pattern of state a.first that matches the whole word.
      Result<const std::vector<pcre2_code*>*> chain = rt_->State(a.first);
      if (!chain.ok()) return chain.status();
      const StateDef& st = def_->states[a.first];
      TokenType t = static_cast<TokenType>(a.token);
      const auto word = reinterpret_cast<PCRE2_SPTR>(text_ + start);
      // The equality makes this happen as the count reaches the threshold, not again for each
      // later word.
      if (++chain_words_ == kHotChainWords) {
        for (uint16_t r = 0; r < st.rules_count; ++r) rt_->MakeHot(a.first, r, false);
      }
      for (uint16_t r = 0; r < st.rules_count; ++r) {
        pcre2_code* re = chain.value()->at(r);
        // The word is passed as the whole subject, so a pattern's end anchor means the end of the
        // word and lookarounds see nothing beyond it.
        int rc = pcre2_jit_match(re, word, end - start, 0, 0, md_, MatchContext());
        // PCRE2 gives this code when the pattern has no JIT code for this kind of match; the
        // interpreter then does the work. PCRE2_NO_UTF_CHECK skips validation, so for a UTF
        // pattern the word must already be valid UTF-8.
        if (rc == PCRE2_ERROR_JIT_BADOPTION) {
          rc = pcre2_match(re, word, end - start, 0, PCRE2_NO_UTF_CHECK, md_, MatchContext());
        }
        // Zero also counts as a match: it only says that the match data had too few slots for all
        // the groups.
        if (rc >= 0) {
          t = static_cast<TokenType>(def_->actions[def_->rules[st.rules_first + r].action].token);
          break;
        }
      }
      Emit(out, t, start, end - start, base);
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kCsoundOpcodeName:
      // Remembered so that kCsoundName can colour later uses as a function; a name that comes
      // before this point is not recognised.
      user_opcodes_.emplace(text_ + start, end - start);
      Emit(out, TokenType::NameFunction, start, end - start, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kCsoundName: {
      const std::string_view name = text(1);
      TokenType annotation = TokenType::KeywordType;
      if (rt_->InWords(0, name)) {
        emit(TokenType::NameBuiltin, 1);
      } else if (user_opcodes_.contains(std::string(name))) {
        emit(TokenType::NameFunction, 1);
      } else {
        annotation = TokenType::Name;
        // ^(g?[afikSw])(\w+): a type prefix and at least one more character.
        auto typed = [](char c) { return c != 0 && std::strchr("afikSw", c) != nullptr; };
        size_t prefix = 0;
        if (name.size() >= 3 && name[0] == 'g' && typed(name[1])) {
          prefix = 2;
        } else if (name.size() >= 2 && typed(name[0])) {
          prefix = 1;
        }
        Emit(out, TokenType::KeywordType, g[1][0], prefix, base);
        Emit(out, TokenType::Name, g[1][0] + prefix, name.size() - prefix, base);
      }
      if (g[2][1] > g[2][0]) {
        emit(TokenType::Punctuation, 2);
        emit(annotation, 3);
      }
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kCodeBlock: {
      // Child action i belongs to group i, and g holds no group past 7. A child that is not a
      // plain token marks the code, whose language is named by the group numbered a.token; a
      // number outside 1 to 7 means no language.
      for (uint16_t i = 1; i <= a.count && i < 8; ++i) {
        const ActionDef& child = def_->actions[a.first + i - 1];
        if (child.kind == ActionKind::kToken) {
          emit(static_cast<TokenType>(child.token), i);
          continue;
        }
        const size_t lang = static_cast<size_t>(a.token) < 8 ? static_cast<size_t>(a.token) : 0;
        const LexerDef* lexer = lang != 0 ? FindByAlias(Strip(text(lang))) : nullptr;
        // An unknown language or the depth limit leaves the code as one string token.
        if (lexer == nullptr || depth_ + 1 >= kMaxDepth) {
          emit(TokenType::LiteralString, i);
        } else if (Status s = nest_.LexText(lexer, nullptr, 0, text_ + g[i][0], g[i][1] - g[i][0],
                                            out, base + g[i][0], depth_ + 1);
                   !s.ok()) {
          return s;
        }
      }
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kUrbiBlob: {
      // 1: the string before, 2: "\B(n)(", 3: n, a count of characters.
      emit(TokenType::LiteralString, 1);
      size_t count = 0;
      for (const char c : text(3))
        count = std::min(count * 10 + static_cast<size_t>(c - '0'), kMaxLookAhead + 1);
      size_t at = end;
      for (size_t n = 0; n < count && at < len_; ++n) {
        const size_t l = CharLength(text_ + at, len_ - at, complete_);
        if (l == 0) break;
        at += l;
      }
      if (count <= kMaxLookAhead && at >= len_ && !complete_) {
        heredoc_needs_more_ = true;  // the blob may end past the window
        return Status::Ok();
      }
      // The ")" must stand right after the counted characters. For "\B(3)(abc)" at is end + 3, and
      // the token covers all 10 bytes, from the backslash to the ")".
      if (count <= kMaxLookAhead && at < len_ && text_[at] == ')') {
        Emit(out, TokenType::LiteralStringEscape, g[2][0], at + 1 - g[2][0], base);
        new_pos = at + 1;
      } else {
        // Not a blob of that size (or one longer than the look-ahead).
        emit(TokenType::LiteralString, 2);
        new_pos = end;
      }
      return Status::Ok();
    }
    default:
      return Status::Ok();
  }
}

}  // namespace murvex::syntax
