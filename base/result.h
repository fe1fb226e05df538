// Errors as values. An operation that can fail returns a Status (success or a
// message) or a Result<T> (a value or a message). Messages are plain texts
// without codes; they travel up unchanged, each level free to add context,
// and main prints the first one that reaches it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace murvex {

// A failure: the message that the user will eventually read.
struct Error {
  std::string message;
};

// Success, or an Error. Converts implicitly from Error so that
// `return Error{"..."};` works in any function returning Status.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error e) : message_(std::move(e.message)) {}  // NOLINT: implicit by design
  static Status Ok() { return Status(); }

  bool ok() const { return !message_.has_value(); }
  // The error text; only valid when !ok().
  const std::string& message() const { return *message_; }

 private:
  std::optional<std::string> message_;
};

// A value of type T, or an Error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}     // NOLINT: implicit by design
  Result(Error e) : v_(std::move(e)) {}         // NOLINT: implicit by design
  Result(Status s) : v_(Error{s.message()}) {}  // only for a failed Status

  bool ok() const { return v_.index() == 0; }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& value() const& { return std::get<0>(v_); }
  // The error text; only valid when !ok().
  const std::string& message() const { return std::get<1>(v_).message; }
  Status status() const { return ok() ? Status::Ok() : Status(std::get<1>(v_)); }

 private:
  std::variant<T, Error> v_;
};

}  // namespace murvex
