// RE2 patterns as the configuration and the writer table use them: default
// RE2 settings (case-sensitive, "^"/"$" at the ends of the whole text, "."
// not matching a line feed), searched anywhere in the text, compile errors in
// the form "error parsing regexp: <description>: `<fragment>`".
#pragma once

#include <memory>
#include <string_view>

#include <re2/re2.h>

#include "base/result.h"

namespace murvex {

// Compiles pattern. On failure the error reads
// "error parsing regexp: <description>: `<fragment>`", RE2 being kept from
// logging anything itself.
Result<std::unique_ptr<RE2>> CompilePattern(std::string_view pattern);

// Whether re matches anywhere in text (an unanchored search).
bool SearchPattern(const RE2& re, std::string_view text);

}  // namespace murvex
