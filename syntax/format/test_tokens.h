// Hand-made token streams for the formatter and style tests, their
// benchmark and their fuzz target.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "syntax/format/formatter.h"
#include "syntax/text_source.h"
#include "syntax/token.h"

namespace murvex::syntax::testing {

// The given tokens, in order, then the end status; counts what was taken.
class VectorTokens : public TokenStream {
 public:
  struct Item {
    TokenType type;
    std::string text;
  };
  explicit VectorTokens(std::vector<Item> items, Status end = Status::Ok())
      : items_(std::move(items)), end_(std::move(end)) {}

  bool Next(Token& t) override {
    if (next_ == items_.size()) {
      done_ = true;
      return false;
    }
    t = {items_[next_].type, items_[next_].text};
    ++next_;
    return true;
  }
  // The end status once the stream has ended; success before.
  Status status() const override { return done_ ? end_ : Status::Ok(); }

  size_t taken() const { return next_; }

 private:
  std::vector<Item> items_;
  Status end_;
  size_t next_ = 0;
  bool done_ = false;
};

// A reading of the items' texts, one after the other: the text that a
// stream of them would lex, for the formatters that read it again (svg).
inline OpenText TextOf(const std::vector<VectorTokens::Item>& items) {
  std::string text;
  for (const VectorTokens::Item& item : items) text += item.text;
  return [text = std::move(text)]() -> Result<std::unique_ptr<TextSource>> {
    return TextSource::FromString(text);
  };
}

// The tokens of a vector that outlives the stream, in order: a stream that
// copies nothing, for benchmarks and fuzzing.
class BorrowedTokens : public TokenStream {
 public:
  explicit BorrowedTokens(const std::vector<VectorTokens::Item>& items) : items_(items) {}
  bool Next(Token& t) override {
    if (next_ == items_.size()) return false;
    t = {items_[next_].type, items_[next_].text};
    ++next_;
    return true;
  }
  Status status() const override { return Status::Ok(); }

 private:
  const std::vector<VectorTokens::Item>& items_;
  size_t next_ = 0;
};

// The same token count times over: a stream far longer than any pipe holds.
class RepeatedToken : public TokenStream {
 public:
  RepeatedToken(TokenType type, std::string text, size_t count)
      : type_(type), text_(std::move(text)), count_(count) {}
  bool Next(Token& t) override {
    if (taken_ == count_) return false;
    ++taken_;
    t = {type_, text_};
    return true;
  }
  Status status() const override { return Status::Ok(); }
  size_t taken() const { return taken_; }
  // The whole stream's text, read again.
  OpenText text() const {
    std::string all;
    for (size_t i = 0; i < count_; ++i) all += text_;
    return [all = std::move(all)]() -> Result<std::unique_ptr<TextSource>> {
      return TextSource::FromString(all);
    };
  }

 private:
  TokenType type_;
  std::string text_;
  size_t count_;
  size_t taken_ = 0;
};

}  // namespace murvex::syntax::testing
