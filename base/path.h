// Textual path handling: nothing here consults the file system.
#pragma once

#include <string>
#include <string_view>

namespace murvex {

// Cleans a path textually: runs of "/" become one, "." elements go, an
// element followed by ".." goes with it, ".." directly under the root goes,
// and a trailing "/" goes. A relative path stays relative ("a/../.." gives
// ".."); the empty path gives ".".
std::string CleanPath(std::string_view path);

// Joins two paths with "/" and cleans the result. An empty side is left out,
// so JoinPath("", "x") is "x" and JoinPath("/h", "") is "/h".
std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace murvex
