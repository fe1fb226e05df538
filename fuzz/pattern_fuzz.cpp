// Fuzzes the compiling of configuration patterns: the input is the pattern,
// searched in a MIME type and in its own text when it compiles.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/regexp.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The descriptions a user can see; a fault outside them would reach the user
// as "unexpected error".
constexpr std::string_view kDescriptions[] = {
    "invalid escape sequence",
    "invalid character class range",
    "missing closing ]",
    "missing closing )",
    "unexpected )",
    "trailing backslash at end of expression",
    "missing argument to repetition operator",
    "invalid repeat count",
    "invalid nested repetition operator",
    "invalid or unsupported Perl syntax",
    "invalid UTF-8",
    "invalid named capture",
    "expression too large",
};

// The fragment between the backquotes is never empty, and it is a part of
// the pattern: RE2's own, or the pattern's tail (invalid UTF-8 from its first
// bad byte on, the whole pattern where RE2 names nothing).
void CheckError(std::string_view e, std::string_view pattern) {
  constexpr std::string_view kPrefix = "error parsing regexp: ";
  Check(e.starts_with(kPrefix));
  e.remove_prefix(kPrefix.size());
  size_t known = 0;
  for (std::string_view d : kDescriptions) {
    if (e.starts_with(d) && e.substr(d.size()).starts_with(": `")) known = d.size() + 3;
  }
  Check(known > 0 && e.ends_with('`'));
  const std::string_view fragment = e.substr(known, e.size() - known - 1);
  Check(!fragment.empty());
  if (e.starts_with("invalid UTF-8") || e.starts_with("expression too large")) {
    Check(pattern.ends_with(fragment));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view pattern(reinterpret_cast<const char*>(data), size);
  auto re = murvex::CompilePattern(pattern);
  if (!re.ok()) {
    CheckError(re.message(), pattern);
    return 0;
  }
  Check(re.value() != nullptr);
  murvex::SearchPattern(*re.value(), "application/json");
  murvex::SearchPattern(*re.value(), pattern);
  return 0;
}
