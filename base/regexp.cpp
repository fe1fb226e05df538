#include "base/regexp.h"

#include <string>

#include "base/utf8.h"

namespace murvex {
namespace {

// The descriptions users see, keyed by RE2's error codes.
const char* Describe(RE2::ErrorCode code) {
  switch (code) {
    case RE2::ErrorBadEscape:
      return "invalid escape sequence";
    case RE2::ErrorBadCharClass:
    case RE2::ErrorBadCharRange:
      return "invalid character class range";
    case RE2::ErrorMissingBracket:
      return "missing closing ]";
    case RE2::ErrorMissingParen:
      return "missing closing )";
    case RE2::ErrorUnexpectedParen:
      return "unexpected )";
    case RE2::ErrorTrailingBackslash:
      return "trailing backslash at end of expression";
    case RE2::ErrorRepeatArgument:
      return "missing argument to repetition operator";
    case RE2::ErrorRepeatSize:
      return "invalid repeat count";
    case RE2::ErrorRepeatOp:
      return "invalid nested repetition operator";
    case RE2::ErrorBadPerlOp:
      return "invalid or unsupported Perl syntax";
    case RE2::ErrorBadUTF8:
      return "invalid UTF-8";
    case RE2::ErrorBadNamedCapture:
      return "invalid named capture";
    case RE2::ErrorPatternTooLarge:
      return "expression too large";
    default:
      return "unexpected error";
  }
}

// The part of pattern at fault. RE2 names none for two faults: for invalid
// UTF-8 it is the pattern from the first invalid byte on, for an over-large
// expression the whole pattern (also wherever RE2 leaves it empty).
std::string Fragment(const RE2& re, std::string_view pattern) {
  if (re.error_code() == RE2::ErrorBadUTF8) {
    const size_t bad = FirstInvalidUtf8(pattern);
    if (bad != std::string_view::npos) return std::string(pattern.substr(bad));
  }
  if (!re.error_arg().empty()) return re.error_arg();
  return std::string(pattern);
}

}  // namespace

Result<std::unique_ptr<RE2>> CompilePattern(std::string_view pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_unique<RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (!re->ok()) {
    return Error{std::string("error parsing regexp: ") + Describe(re->error_code()) + ": `" +
                 Fragment(*re, pattern) + "`"};
  }
  return re;
}

bool SearchPattern(const RE2& re, std::string_view text) {
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re);
}

}  // namespace murvex
