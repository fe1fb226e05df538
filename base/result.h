// Errors as values. An operation that can fail returns a Status (success or a
// message) or a Result<T> (a value or a message). Messages are plain texts
// without codes; they travel up unchanged, each level free to add context,
// and main prints the first one that reaches it.
//
// Asking a Status or Result for what it does not hold (the message of a
// success, the value of a failure) is a programming error. It is checked in
// every build: the process reports the misuse on standard error and aborts,
// so that it can never read an empty optional or throw from std::get.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace murvex {

namespace internal {
// Writes "murvex: internal error: " and what to standard error, then aborts.
[[noreturn]] void ResultMisuse(const char* what);
}  // namespace internal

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
  // The error text. Precondition: !ok().
  const std::string& message() const {
    if (!message_) internal::ResultMisuse("message() of a successful Status");
    return *message_;
  }

 private:
  std::optional<std::string> message_;
};

// A value of type T, or an Error.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit by design
  Result(Error e) : error_(std::move(e.message)) {}  // NOLINT: implicit by design
  // Precondition: !s.ok(); a success carries no value to hold.
  Result(Status s) : error_(s.message()) {}  // NOLINT: implicit by design

  bool ok() const { return value_.has_value(); }
  // The value. Precondition: ok().
  T& value() & { return Checked(); }
  T&& value() && { return std::move(Checked()); }
  const T& value() const& { return const_cast<Result*>(this)->Checked(); }
  // The error text. Precondition: !ok().
  const std::string& message() const {
    if (ok()) internal::ResultMisuse("message() of a Result that holds a value");
    return error_;
  }
  Status status() const { return ok() ? Status::Ok() : Status(Error{error_}); }

 private:
  T& Checked() {
    if (!value_) internal::ResultMisuse("value() of a failed Result");
    return *value_;
  }

  std::optional<T> value_;
  std::string error_;
};

}  // namespace murvex
