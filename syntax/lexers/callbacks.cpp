// The Python callbacks of Pygments' YAML, Ruby, Markdown and reST lexers,
// which the tables name by Callback (engine/lexer_def.h): members of the
// machine, whose state (YAML's indentation, Ruby's pending heredocs) and
// position they drive.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/engine/machine.h"
#include "syntax/lexers/strip.h"
#include "syntax/tables/registry.h"

namespace murvex::syntax {
namespace {

// A piece of a text handed to another lexer: text[start, start + len).
struct Piece {
  size_t start;
  size_t len;
};

// Lexes the pieces of text, joined, with def and appends the tokens mapped
// back to where each piece came from (split where a piece ends), starts
// offset by base. The tokens are in order among themselves.
Status LexPieces(const Nest& nest, const LexerDef* def, const char* text,
                 const std::vector<Piece>& pieces, std::vector<Span>& out, size_t base, int depth) {
  // Joined, so that the lexer sees the code without the gaps and a construct may run on from one
  // piece into the next.
  std::string joined;
  for (const Piece& p : pieces) joined.append(text + p.start, p.len);
  std::vector<Span> spans;
  if (Status s = nest.LexText(def, nullptr, 0, joined.data(), joined.size(), spans, 0, depth + 1);
      !s.ok()) {
    return s;
  }
  size_t p = 0, piece_at = 0;  // pieces[p] starts at piece_at in joined
  // With pieces {10, 3} and {20, 4}, a span at 1 of length 4 in joined splits in two: 2 bytes at
  // 11, then 2 bytes at 20. p and piece_at only move forward, which relies on the spans being in
  // order.
  for (const Span& s : spans) {
    size_t at = s.start;
    const size_t end = s.start + s.len;
    while (at < end) {
      while (p < pieces.size() && piece_at + pieces[p].len <= at) piece_at += pieces[p++].len;
      // What lies past the last piece has no place in the text and is dropped.
      if (p == pieces.size()) break;
      const size_t take = std::min(end, piece_at + pieces[p].len) - at;
      out.push_back({s.type, base + pieces[p].start + (at - piece_at), take});
      at += take;
    }
  }
  return Status::Ok();
}

}  // namespace

// Takes the bodies of all pending heredocs, in the order they were opened, from new_pos on.
// new_pos moves past a body only when its terminator is found.
void Machine::HeredocBodies(std::vector<Span>& out, size_t base, size_t& new_pos) {
  // The bodies are looked for in the lines that end within the look-ahead;
  // one not ended there is lexed as code.
  const size_t end = new_pos;
  // Caps the search, so an opener without a terminator does not cost a scan of the whole text.
  const size_t limit = std::min(len_, end + kMaxLookAhead);
  size_t at = end;
  for (const auto& [tolerant, name] : heredocs_) {
    // Held back until the terminator turns up; without one these spans are thrown away and the
    // lines are lexed as code.
    std::vector<Span> lines;
    bool found = false;
    for (;;) {
      const void* nl = at < limit ? memchr(text_ + at, '\n', limit - at) : nullptr;
      if (nl == nullptr) {
        // More text helps only if the search stopped at the end of what has arrived so far. If it
        // stopped at the look-ahead's own bound, the heredoc counts as not ended.
        heredoc_needs_more_ = !complete_ && limit < end + kMaxLookAhead;
        break;
      }
      const size_t line_end = static_cast<size_t>(static_cast<const char*>(nl) - text_) + 1;
      std::string_view check(text_ + at, line_end - at);
      // Blanks after the terminator, its line feed among them, do not count; blanks before it are
      // allowed only for the tolerant openers.
      const size_t last = check.find_last_not_of(" \t\n\r\f\v");
      check = last == std::string_view::npos ? std::string_view() : check.substr(0, last + 1);
      if (tolerant) {
        const size_t first = check.find_first_not_of(" \t\n\r\f\v");
        check = first == std::string_view::npos ? std::string_view() : check.substr(first);
      }
      if (check == name) {
        out.insert(out.end(), lines.begin(), lines.end());
        Emit(out, TokenType::LiteralStringDelimiter, at, line_end - at, base);
        at = line_end;
        found = true;
        break;
      }
      lines.push_back({TokenType::LiteralStringHeredoc, base + at, line_end - at});
      at = line_end;
    }
    if (heredoc_needs_more_) break;
    // The next heredoc is then searched for from the same place as this one.
    if (!found) at = new_pos;  // no terminator: the lines are lexed as code
    new_pos = at;
  }
  // Also after a break: the next opener has to find the list empty to count as the outermost.
  heredocs_.clear();
}

// Runs the callback of one match: it adds the match's tokens to out and sets new_pos to where
// lexing goes on. A case that returns without setting new_pos leaves it as the caller gave it.
Status Machine::RunCallback(const ActionDef& a, const PCRE2_SIZE* ov, uint32_t pairs,
                            std::vector<Span>& out, size_t base, size_t& new_pos) {
  const size_t start = ov[0], end = ov[1];
  const size_t len = end - start;
  const auto tok = static_cast<TokenType>(a.token);
  // Group spans as the callbacks below take them: g[i] = {start, end}.
  auto emit_group = [&](TokenType t, const size_t(&span)[2]) {
    Emit(out, t, span[0], span[1] - span[0], base);
  };
  auto group_text = [&](const size_t(&span)[2]) {
    return std::string_view(text_ + span[0], span[1] - span[0]);
  };
  auto group = [&](uint32_t g, size_t& gs, size_t& ge) {
    // A group that took no part in the match becomes an empty span at the match's start, so the
    // cases can use every group without testing it.
    if (g >= pairs || ov[2 * g] == PCRE2_UNSET) {
      gs = ge = start;
      return false;
    }
    gs = ov[2 * g];
    ge = ov[2 * g + 1];
    return true;
  };
  switch (static_cast<Callback>(a.lexer)) {
    case Callback::kYamlSomething:
      if (len == 0) return Status::Ok();
      Emit(out, tok, start, len, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kYamlResetIndent:
      indent_stack_.clear();
      // -1 is below every real indentation, so even a block at column 0 counts as deeper and opens
      // a level.
      indent_ = -1;
      next_indent_ = 0;
      block_scalar_indent_ = -1;
      Emit(out, tok, start, len, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kYamlSaveIndent: {
      size_t text_len = len;
      if (a.first) {
        next_indent_ = static_cast<int>(len);
        if (next_indent_ < indent_) {
          // Closes the levels deeper than this line. With indent_ 4 above 2, 0 and -1 on the
          // stack, a line of 3 blanks pops to 2. As 3 matches no open level, 2 bytes are
          // indentation and the third gets the token in a.count, which serves here as a second
          // token type.
          while (next_indent_ < indent_) {
            if (indent_stack_.empty()) {
              indent_ = -1;
              break;
            }
            indent_ = indent_stack_.back();
            indent_stack_.pop_back();
          }
          if (next_indent_ > indent_) {
            // Python's text[:indent], where an indent of -1 counts from the end.
            text_len = indent_ >= 0 ? std::min(len, static_cast<size_t>(indent_))
                                    : (len == 0 ? 0 : len - 1);
          }
        }
      } else {
        // Not at the start of a line: blanks after an indicator add to the column reached so far.
        next_indent_ += static_cast<int>(len);
      }
      Emit(out, tok, start, text_len, base);
      Emit(out, static_cast<TokenType>(a.count), start + text_len, len - text_len, base);
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kYamlSetIndent:
      // Opens a level only when the column is deeper, and keeps the old one on the stack for
      // kYamlSaveIndent to return to. For "-" at column 0 after a reset, -1 is pushed, indent_
      // becomes 0, and without a.first next_indent_ moves on to 1.
      if (indent_ < next_indent_) {
        indent_stack_.push_back(indent_);
        indent_ = next_indent_;
      }
      if (!a.first) next_indent_ += static_cast<int>(len);
      Emit(out, tok, start, len, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kYamlSetBlockScalarIndent: {
      // -1 means not known yet: without a number in the header, the first line of the block sets
      // it in kYamlBlockScalarIndent.
      block_scalar_indent_ = -1;
      if (len == 0) return Status::Ok();
      size_t gs, ge;
      if (group(1, gs, ge) && ge > gs) {
        int increment = 0;
        // Six characters at most, so the number cannot overflow an int.
        for (size_t i = gs; i < ge && i < gs + 6; ++i) {
          if (text_[i] >= '0' && text_[i] <= '9') increment = increment * 10 + (text_[i] - '0');
        }
        // The number counts from the enclosing level: 2 inside indent_ 4 gives 6. At the top
        // level, where indent_ may be -1, it counts from 0.
        block_scalar_indent_ = std::max(indent_, 0) + increment;
      }
      Emit(out, tok, start, len, base);
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kYamlBlockScalarEmptyLine: {
      const auto block = static_cast<size_t>(block_scalar_indent_);
      // The sign is tested first, since -1 turned into a size_t is a huge number. With a block at
      // 4, a line of 6 blanks gives 4 bytes of indentation and 2 of the token in a.count.
      if (block_scalar_indent_ < 0 || len <= block) {
        Emit(out, tok, start, len, base);
      } else {
        Emit(out, tok, start, block, base);
        Emit(out, static_cast<TokenType>(a.count), start + block, len - block, base);
      }
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kYamlBlockScalarIndent:
      if (block_scalar_indent_ < 0) {
        // The first line of the block must be deeper than the enclosing level. If not, the scalar
        // is over: two states are left and no token is given, so that the blanks are not used up
        // here.
        if (static_cast<int>(len) <= std::max(indent_, 0)) {
          PopStates(2);
          return Status::Ok();
        }
        block_scalar_indent_ = static_cast<int>(len);
      } else if (static_cast<int>(len) < block_scalar_indent_) {
        PopStates(2);
        return Status::Ok();
      }
      if (len == 0) return Status::Ok();
      Emit(out, tok, start, len, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kYamlPlainScalarIndent:
      // A continuation line must be deeper than the current level. At indent_ -1 even a line at
      // column 0 goes on with the scalar.
      if (static_cast<int>(len) <= indent_) {
        PopStates(2);
        return Status::Ok();
      }
      if (len == 0) return Status::Ok();
      Emit(out, tok, start, len, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kRubyHeredoc: {
      // 1: <<, <<- or <<~; 2, 4: quotes; 3: the name; 5: the rest of the line,
      // lexed on from the current state before the heredoc bodies.
      size_t g[6][2];
      for (uint32_t i = 1; i <= 5; ++i) group(i, g[i][0], g[i][1]);
      emit_group(TokenType::Operator, g[1]);
      emit_group(TokenType::LiteralStringHeredoc, g[2]);
      emit_group(TokenType::LiteralStringDelimiter, g[3]);
      emit_group(TokenType::LiteralStringHeredoc, g[4]);
      const std::string_view opener = group_text(g[1]);
      // Queued before the rest of the line is lexed, as that may open more. In "f(<<A, <<B)" the
      // nested Run comes back to this case for B, which finds two entries and leaves the bodies to
      // A's call.
      heredocs_.emplace_back(opener == "<<-" || opener == "<<~", std::string(group_text(g[3])));
      const bool outermost = heredocs_.size() == 1;
      // The rest of the line may change the stack; a body that may end past
      // the window puts it back.
      std::vector<uint16_t> saved_stack;
      // On a complete text the bodies never ask for more, so the copy is needed only while text is
      // still arriving.
      if (outermost && !complete_) saved_stack = stack_;
      const size_t saved_len = len_;
      const bool saved_complete = complete_;
      // Each further heredoc on the line nests one call deeper. From the hundredth on, the rest of
      // the line is taken as one string, which bounds the recursion.
      if (heredocs_.size() < 100) {
        // Narrows the machine's own window to the rest of the line, so that Run stops at its end
        // and does not read into the bodies.
        pos_ = g[5][0];
        len_ = g[5][1];
        complete_ = true;  // the line is all there is of it
        for (;;) {
          const Result<Step> step = Run(out, base);
          if (!step.ok()) return step.status();
          if (step.value() != Step::kProgress) break;
        }
      } else {
        emit_group(TokenType::LiteralStringHeredoc, g[5]);
      }
      len_ = saved_len;
      complete_ = saved_complete;
      pos_ = start;  // Run() moves it on from here
      // Set before HeredocBodies, which reads it as the place where the bodies begin.
      new_pos = end;
      if (outermost) {
        HeredocBodies(out, base, new_pos);
        if (heredoc_needs_more_) stack_ = std::move(saved_stack);
      }
      return Status::Ok();
    }
    case Callback::kMarkdownCodeBlock: {
      // The fences' token is Backtick, or a.token (TiddlyWiki's String);
      // with a.first the closing fence of code that no lexer takes is left
      // out (Text).
      const TokenType fence = a.token != 0 ? tok : TokenType::LiteralStringBacktick;
      size_t g[6][2];
      for (uint32_t i = 1; i <= 5; ++i) group(i, g[i][0], g[i][1]);
      emit_group(fence, g[1]);
      emit_group(fence, g[2]);
      emit_group(TokenType::Text, g[3]);
      const LexerDef* lexer = FindByAlias(Strip(group_text(g[2])));
      // The depth limit stops chains such as Markdown in Markdown in Markdown; past it the code is
      // one string, as for an unknown language.
      if (lexer == nullptr || depth_ >= kMaxDepth) {
        emit_group(TokenType::LiteralString, g[4]);
        if (a.first) {
          new_pos = end;
          return Status::Ok();
        }
      } else if (Status s = nest_.LexText(lexer, nullptr, 0, text_ + g[4][0], g[4][1] - g[4][0],
                                          out, base + g[4][0], depth_ + 1);
                 !s.ok()) {
        return s;
      }
      emit_group(fence, g[5]);
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kRstSourceCode: {
      size_t g[12][2];
      for (uint32_t i = 1; i <= 11; ++i) group(i, g[i][0], g[i][1]);
      constexpr TokenType kHeader[] = {TokenType::Punctuation,  TokenType::Text,
                                       TokenType::OperatorWord, TokenType::Punctuation,
                                       TokenType::Text,         TokenType::Keyword,
                                       TokenType::Text};
      for (uint32_t i = 1; i <= 7; ++i) emit_group(kHeader[i - 1], g[i]);
      const LexerDef* lexer = FindByAlias(Strip(group_text(g[6])));
      // The code starts with the indentation of its first line, group 8, whose length is then
      // taken off every line.
      const size_t code = g[8][0];
      if (lexer == nullptr || depth_ >= kMaxDepth) {
        Emit(out, TokenType::LiteralString, code, end - code, base);
        new_pos = end;
        return Status::Ok();
      }
      // Each line longer than the indentation gives the indentation as Text
      // and the rest to the lexer.
      const size_t indent = g[8][1] - g[8][0];
      std::vector<Span> merged;
      std::vector<Piece> pieces;
      for (size_t at = code; at < end;) {
        const char* nl = static_cast<const char*>(memchr(text_ + at, '\n', end - at));
        const size_t line_end = nl ? static_cast<size_t>(nl - text_) + 1 : end;
        size_t chars = 0;
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes.
        for (size_t i = at; i < line_end; ++i)
          chars += (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80;
        size_t body = at;
        // With an indentation of 3, the line "   a = 1\n" at 50 gives Text for 50 to 53 and a
        // piece of 6 bytes at 53. A line no longer than the indentation, such as an empty one,
        // goes to the lexer whole.
        if (chars > indent) {
          merged.push_back({TokenType::Text, at, indent});
          body = at + indent;
        }
        // Adjacent pieces are joined, so an empty line makes the piece before it longer and does
        // not start a new one.
        if (!pieces.empty() && pieces.back().start + pieces.back().len == body) {
          pieces.back().len += line_end - body;
        } else {
          pieces.push_back({body, line_end - body});
        }
        at = line_end;
      }
      // Base is 0 here because Emit adds it below; adding it twice would shift the tokens.
      if (Status s = LexPieces(nest_, lexer, text_, pieces, merged, 0, depth_); !s.ok()) return s;
      // The indentation spans were all added before the code's tokens; sorting by start puts them
      // back in text order.
      std::stable_sort(merged.begin(), merged.end(),
                       [](const Span& x, const Span& y) { return x.start < y.start; });
      for (const Span& sp : merged) Emit(out, sp.type, sp.start, sp.len, base);
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kTerraformHeredoc:
    case Callback::kIndentation:
    case Callback::kStartsBlock:
    case Callback::kOpenBrace:
    case Callback::kCloseBrace:
    case Callback::kHaxePreproc:
    case Callback::kWordTokens:
    case Callback::kXQuery:
    case Callback::kPerl6Brackets:
    case Callback::kPerl6OpenBrace:
    case Callback::kPerl6CloseBrace:
    case Callback::kPerl6Embedded:
      return RunContextCallback(a, ov, pairs, out, base, new_pos);
    // Scheme's decimal numbers: Float when written with a point.
    case Callback::kSchemeDecimal:
      Emit(out,
           std::memchr(text_ + start, '.', len) != nullptr ? TokenType::LiteralNumberFloat
                                                           : TokenType::LiteralNumberInteger,
           start, len, base);
      new_pos = end;
      return Status::Ok();
    case Callback::kPostgresLanguage:
      return PostgresLanguage(ov, pairs, out, base, new_pos);
    case Callback::kNotmuchCode:
      return NotmuchCode(ov, pairs, out, base, new_pos);
    case Callback::kSnowballStringEscapes: {
      // stringescapes S E: the characters that start and end an escape.
      size_t g[6][2];
      for (uint32_t i = 1; i <= 5; ++i) group(i, g[i][0], g[i][1]);
      // Kept in the machine, as strings that come later in the text depend on them.
      snowball_start_ = group_text(g[3]);
      snowball_end_ = group_text(g[5]);
      const TokenType types[] = {TokenType::KeywordReserved, TokenType::TextWhitespace,
                                 TokenType::LiteralStringEscape, TokenType::TextWhitespace,
                                 TokenType::LiteralStringEscape};
      for (uint32_t i = 1; i <= 5; ++i) emit_group(types[i - 1], g[i]);
      new_pos = end;
      return Status::Ok();
    }
    case Callback::kSnowballString:
      SnowballString(start, end, a.first != 0, out, base, new_pos);
      return Status::Ok();
    case Callback::kHttpHeader:
    case Callback::kHttpContent:
    case Callback::kMimeHeader:
    case Callback::kMimeContentType:
    case Callback::kMimeBody:
    case Callback::kWordChain:
    case Callback::kCsoundOpcodeName:
    case Callback::kCsoundName:
    case Callback::kCodeBlock:
    case Callback::kUrbiBlob:
      return RunHandOnCallback(a, ov, pairs, out, base, new_pos);
    case Callback::kPopAbove:
      Emit(out, static_cast<TokenType>(a.token), start, len, base);
      // Drops the top state only if the one beneath it is a.first: with 5 there, [0, 5, 9] becomes
      // [0, 5]. The size test guards the index and keeps the last state on the stack.
      if (stack_.size() > 1 && stack_[stack_.size() - 2] == a.first) stack_.pop_back();
      new_pos = end;
      return Status::Ok();
  }
  return Status::Ok();
}

}  // namespace murvex::syntax
