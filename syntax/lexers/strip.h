// Python's str.strip() for the ASCII white space that the lexers of this
// room meet in the names of languages and in continued lines.
#pragma once

#include <string_view>

namespace murvex::syntax {

inline std::string_view Strip(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const size_t b = s.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

}  // namespace murvex::syntax
