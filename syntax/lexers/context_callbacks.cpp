// The Python callbacks of Pygments lexers that keep a context between
// matches, or pick a token by word sets: Terraform's heredocs (bodies found
// as Ruby's are), the indented blocks of Sass, Haml, Scaml, Slim and Pug,
// BibTeX's brace pairs, Haxe's conditional compilation, and Standard ML's
// reserved words. Members of the machine, whose state and stack they drive.
#include <string>
#include <string_view>
#include <vector>

#include "syntax/engine/machine.h"

namespace murvex::syntax {
namespace {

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
    default:
      return Status::Ok();
  }
}

}  // namespace murvex::syntax
