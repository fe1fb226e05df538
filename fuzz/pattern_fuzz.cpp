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

void CheckError(std::string_view e) {
  constexpr std::string_view kPrefix = "error parsing regexp: ";
  Check(e.starts_with(kPrefix));
  e.remove_prefix(kPrefix.size());
  bool known = false;
  for (std::string_view d : kDescriptions) {
    if (e.starts_with(d) && e.substr(d.size()).starts_with(": `")) known = true;
  }
  Check(known && e.ends_with('`'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view pattern(reinterpret_cast<const char*>(data), size);
  auto re = murvex::CompilePattern(pattern);
  if (!re.ok()) {
    CheckError(re.message());
    return 0;
  }
  Check(re.value() != nullptr);
  murvex::SearchPattern(*re.value(), "application/json");
  murvex::SearchPattern(*re.value(), pattern);
  return 0;
}
