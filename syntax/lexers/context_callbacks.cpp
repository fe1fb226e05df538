// The Python callbacks of Pygments lexers that keep a context between
// matches, or pick a token by word sets: Terraform's heredocs (bodies found
// as Ruby's are), the indented blocks of Sass, Haml, Scaml, Slim and Pug,
// BibTeX's brace pairs, Haxe's conditional compilation, Standard ML's
// reserved words, XQuery's parse stack (its callbacks as programs that the
// generator reads from their source) and Perl 6's bracketed quotes.
// Members of the machine, whose state and stack they drive.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

// The opcodes of XQuery's callback programs (syntax/gen/context_callbacks.py).
enum XQueryOp : int16_t {
  kXqParsePush = 1,      // push state arg on the parse stack
  kXqPush = 2,           // push state arg on the state stack
  kXqRoot = 3,           // the state stack becomes [root]
  kXqTopToParse = 4,     // the top state, popped, onto the parse stack
  kXqParseToStack = 5,   // the parse stack's top, popped, onto the state stack
  kXqClose = 6,          // a closing bracket
  kXqCloseKindTest = 7,  // the end of a kind test; arg: "operator", then
                         // "occurrenceindicator" as the next pair's arg
  kXqEmit = 16,          // + group n: group n's text as token arg
};

// The most states that Haxe's open #if's keep between them: a deeper
// nesting saves nothing, so that every #if costs a bounded amount.
constexpr size_t kMaxPreprocStates = 1 << 16;

}  // namespace

Status Machine::RunContextCallback(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                                   std::vector<Span>& out, size_t base, size_t& new_pos) {
  const size_t start = ov[0], end = ov[1];
  const std::string_view match(text_ + start, end - start);
  auto group = [&](uint32_t g, size_t& gs, size_t& ge) {
    if (g >= pairs || ov[2 * g] == PCRE2_UNSET) {
      gs = ge = start;
      return;
    }
    gs = ov[2 * g];
    ge = ov[2 * g + 1];
  };
  new_pos = end;
  switch (static_cast<Callback>(a.lexer)) {
    case Callback::kTerraformHeredoc: {
      // The rest of the line is part of the string; any indentation of the
      // terminator is accepted.
      size_t g[4][2];
      for (uint32_t i = 1; i <= 3; ++i) group(i, g[i][0], g[i][1]);
      Emit(out, TokenType::Operator, g[1][0], g[1][1] - g[1][0], base);
      Emit(out, TokenType::LiteralStringDelimiter, g[2][0], g[2][1] - g[2][0], base);
      Emit(out, TokenType::LiteralStringHeredoc, g[3][0], g[3][1] - g[3][0], base);
      heredocs_.emplace_back(true, std::string(text_ + g[2][0], g[2][1] - g[2][0]));
      HeredocBodies(out, base, new_pos);
      return Status::Ok();
    }
    case Callback::kIndentation: {
      Emit(out, TokenType::TextWhitespace, start, end - start, base);
      last_indentation_.assign(match);
      has_last_indentation_ = true;
      // A line indented deeper than the line that opened a block goes on
      // with it.
      if (block_state_ >= 0 && match.size() > block_indentation_.size() &&
          match.substr(0, block_indentation_.size()) == block_indentation_) {
        PushState(static_cast<uint16_t>(block_state_));
      } else {
        block_state_ = -1;
        block_indentation_.clear();
        PushState(a.first);
      }
      return Status::Ok();
    }
    case Callback::kStartsBlock:
      Emit(out, static_cast<TokenType>(a.token), start, end - start, base);
      block_indentation_ = has_last_indentation_ ? last_indentation_ : std::string();
      block_state_ = a.first;
      return Status::Ok();
    case Callback::kOpenBrace:
      Emit(out, TokenType::Punctuation, start, end - start, base);
      opening_brace_ = match.empty() ? 0 : match[0];
      return Status::Ok();
    case Callback::kCloseBrace: {
      const bool mismatched = (opening_brace_ == '{' && match != "}") ||
                              (opening_brace_ == '(' && match != ")");
      Emit(out, mismatched ? TokenType::Error : TokenType::Punctuation, start, end - start, base);
      opening_brace_ = 0;
      return Status::Ok();
    }
    case Callback::kHaxePreproc: {
      // Group 2: the directive. An #else or #elseif lexes on from the
      // stack the #if saw; #end forgets it.
      size_t gs, ge;
      group(2, gs, ge);
      const std::string_view proc(text_ + gs, ge - gs);
      if (proc == "if") {
        if (preproc_saved_ + stack_.size() <= kMaxPreprocStates) {
          preproc_stacks_.push_back(stack_);
          preproc_saved_ += stack_.size();
        } else {
          ++preproc_unsaved_;
        }
      } else if (proc == "else" || proc == "elseif") {
        if (preproc_unsaved_ == 0 && !preproc_stacks_.empty()) stack_ = preproc_stacks_.back();
      } else if (proc == "end") {
        if (preproc_unsaved_ != 0) {
          --preproc_unsaved_;
        } else if (!preproc_stacks_.empty()) {
          preproc_saved_ -= preproc_stacks_.back().size();
          preproc_stacks_.pop_back();
        }
      }
      if (proc == "if" || proc == "elseif") PushState(a.first);
      if (proc == "error") PushState(a.count);
      // "#" and the directive: the match, which ends with it.
      Emit(out, TokenType::CommentPreproc, start, end - start, base);
      return Status::Ok();
    }
    case Callback::kWordTokens: {
      auto t = static_cast<TokenType>(a.token);
      for (uint16_t r = a.first; r < a.first + a.count; ++r) {
        if (rt_->InWords(r, match)) {
          t = static_cast<TokenType>(def_->retypes[r].to);
          break;
        }
      }
      Emit(out, t, start, end - start, base);
      return Status::Ok();
    }
    case Callback::kXQuery:
      return RunXQuery(a, ov, pairs, out, base, new_pos);
    case Callback::kPerl6Brackets: {
      size_t ds, de, as = start, ae = start;
      group(a.first & 0xffu, ds, de);
      if (a.first >> 8 != 0) group(a.first >> 8, as, ae);  // 0: no adverbs
      if (de == ds) return Status::Ok();
      size_t quote_end;
      if (!Perl6QuoteEnd(ds, de, std::string_view(text_ + as, ae - as), a.count, quote_end)) {
        heredoc_needs_more_ = true;
        return Status::Ok();
      }
      Emit(out, static_cast<TokenType>(a.token), start, quote_end - start, base);
      new_pos = quote_end;
      return Status::Ok();
    }
    case Callback::kPerl6OpenBrace:
    case Callback::kPerl6CloseBrace: {
      // Below a regex's "token" state, the braces of its embedded code are
      // counted, and the one that closes it goes back to the regex.
      Emit(out, TokenType::Text, start, end - start, base);
      if (stack_.size() > 2 && stack_[stack_.size() - 2] == a.first) {
        if (static_cast<Callback>(a.lexer) == Callback::kPerl6OpenBrace) {
          ++perl6_nesting_;
        } else if (--perl6_nesting_ == 0) {
          PopStates(1);
        }
      }
      return Status::Ok();
    }
    case Callback::kPerl6Embedded:
      perl6_nesting_ = 1;
      Emit(out, TokenType::Text, start, end - start, base);
      PushState(a.first);
      return Status::Ok();
    default:
      return Status::Ok();
  }
}

bool Machine::Perl6QuoteEnd(size_t ds, size_t de, std::string_view adverbs, uint16_t brackets,
                            size_t& end) {
  // Looked for within the look-ahead: a quote not closed there ends at it,
  // as one not closed by the end of the text ends there.
  const size_t limit = std::min(len_, ds + kMaxLookAhead);
  const bool more = !complete_ && len_ < ds + kMaxLookAhead;
  const std::string_view text(text_, limit);
  const std::string_view opening(text_ + ds, de - ds);
  const size_t first_len = CharLength(opening.data(), opening.size(), true);
  const std::string_view first = opening.substr(0, first_len);
  const size_t n_chars = opening.size() / first_len;  // the delimiter repeats its first character
  std::string_view closer;
  const RetypeDef& rd = def_->retypes[brackets];
  for (std::string_view all(def_->strings + rd.words, rd.words_len); !all.empty();) {
    const size_t nl = all.find('\n');
    const std::string_view pair = all.substr(0, nl);
    if (pair.size() > first.size() && pair.substr(0, first.size()) == first) {
      closer = pair.substr(first.size());
      break;
    }
    if (nl == std::string_view::npos) break;
    all.remove_prefix(nl + 1);
  }
  size_t end_pos, after;  // the closer, and past it
  if (closer.empty()) {
    end_pos = text.find(opening, de);
    after = end_pos + opening.size();
  } else {
    // Nested pairs of the same delimiter are skipped over. Each search
    // goes on from where it found the last, so the scan is linear.
    std::string closing;
    for (size_t i = 0; i < n_chars; ++i) closing.append(closer);
    size_t search_from = de, next_open = 0, next_close = 0;
    bool open_known = false, close_known = false;
    int nesting = 1;
    end_pos = std::string_view::npos;
    while (nesting > 0) {
      if (!open_known || (next_open != std::string_view::npos && next_open < search_from)) {
        next_open = text.find(opening, search_from);
        open_known = true;
      }
      if (!close_known || next_close < search_from) {
        next_close = text.find(closing, search_from);
        close_known = true;
      }
      if (next_close == std::string_view::npos) break;
      if (next_open != std::string_view::npos && next_open < next_close) {
        ++nesting;
        search_from = next_open + opening.size();
      } else {
        --nesting;
        search_from = next_close + closing.size();
        end_pos = next_close;
      }
    }
    if (nesting > 0) end_pos = std::string_view::npos;
    after = end_pos + closing.size();
  }
  Work().spent += limit - ds;
  if (end_pos == std::string_view::npos) {
    if (more) return false;
    end_pos = limit;
    after = limit;
  }
  // A heredoc (the :to adverb): the quote names its terminator, and the
  // text goes on to the first line made of it.
  const size_t to = adverbs.find(":to");
  const bool heredoc = to != std::string_view::npos &&
                       (to + 3 == adverbs.size() ||
                        !(std::isalnum(static_cast<unsigned char>(adverbs[to + 3])) ||
                          adverbs[to + 3] == '_'));
  if (heredoc) {
    const std::string_view name = text.substr(de, end_pos - std::min(end_pos, de));
    // ^\s*NAME\s*$ in multi-line mode, from the closer on: at the first
    // non-blank of a line (blank lines before it included), and its match
    // ends at the last line end of the blanks after it.
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t found = std::string_view::npos;
    for (size_t line = end_pos; line <= limit;) {
      size_t p = line;
      while (p < limit && blank(text[p])) ++p;
      if (text.substr(p, name.size()) == name) {
        size_t q = p + name.size(), last_end = std::string_view::npos;
        for (;;) {
          if (q == limit || text[q] == '\n') last_end = q;
          if (q == limit || !blank(text[q])) break;
          ++q;
        }
        if (last_end != std::string_view::npos && !(last_end == limit && more)) {
          found = last_end;
          break;
        }
      }
      // Every line start up to p gets to the same non-blank.
      const size_t nl = text.find('\n', p);
      if (nl == std::string_view::npos) break;
      line = nl + 1;
    }
    if (found == std::string_view::npos) {
      if (more) return false;
      end_pos = limit;
    } else {
      end_pos = found;
    }
    // Past it, as many characters as the delimiter has.
    after = end_pos;
    for (size_t i = 0; i < n_chars && after < limit; ++i) {
      after += CharLength(text_ + after, limit - after, true);
    }
  }
  end = std::min(after, limit);
  return true;
}

Status Machine::RunXQuery(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                          std::vector<Span>& out, size_t base, size_t& new_pos) {
  auto group_len = [&](uint32_t g) -> size_t {
    if (g >= pairs || ov[2 * g] == PCRE2_UNSET) return 0;
    return ov[2 * g + 1] - ov[2 * g];
  };
  // Pygments lays the groups' tokens one after the other from the match's
  // start; the parse stack holds states, or a marker that names none.
  size_t at = ov[0];
  auto emit = [&](TokenType t, uint32_t g) {
    const size_t n = std::min(group_len(g), ov[1] - at);
    Emit(out, t, at, n, base);
    at += n;
  };
  auto push = [&](int16_t state) {
    if (state >= 0) PushState(static_cast<uint16_t>(state));
  };
  const int16_t* ops = def_->ops + a.first;
  for (uint16_t i = 0; i + 1 < a.count; i += 2) {
    const int16_t op = ops[i], arg = ops[i + 1];
    if (op >= kXqEmit) {
      emit(static_cast<TokenType>(arg), static_cast<uint32_t>(op - kXqEmit));
      continue;
    }
    switch (op) {
      case kXqParsePush:
        xquery_parse_.push_back(static_cast<uint16_t>(arg));
        break;
      case kXqPush:
        push(arg);
        break;
      case kXqRoot:
        stack_.assign(1, def_->root_state);
        break;
      case kXqTopToParse:
        xquery_parse_.push_back(stack_.back());
        PopStates(1);
        break;
      case kXqParseToStack:
        if (!xquery_parse_.empty()) {
          push(static_cast<int16_t>(xquery_parse_.back()));
          xquery_parse_.pop_back();
        }
        break;
      case kXqClose:
        // With nothing to go back to, the top state ends; else the parse
        // stack's top goes on, above anything but the bottom state.
        emit(TokenType::Punctuation, 1);
        if (xquery_parse_.empty()) {
          PopStates(1);
        } else if (stack_.size() > 1) {
          push(static_cast<int16_t>(xquery_parse_.back()));
          xquery_parse_.pop_back();
        } else {
          stack_.assign(1, def_->root_state);
        }
        return Status::Ok();
      case kXqCloseKindTest: {
        // After an occurrence indicator's kind test, "operator" goes on,
        // past the indicator ([?*+], group 2); otherwise the state saved.
        emit(TokenType::Punctuation, 1);
        new_pos = at;
        if (xquery_parse_.empty()) return Status::Ok();
        const uint16_t next = xquery_parse_.back();
        xquery_parse_.pop_back();
        const bool indicator = i + 3 < a.count && next == static_cast<uint16_t>(ops[i + 3]);
        if (!indicator) {
          push(static_cast<int16_t>(next));
          return Status::Ok();
        }
        if (group_len(2) != 0) {
          emit(TokenType::Punctuation, 2);
          new_pos = ov[1];
        }
        push(arg);
        return Status::Ok();
      }
      default:
        break;
    }
  }
  return Status::Ok();
}

}  // namespace murvex::syntax
