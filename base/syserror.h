// System error texts in the one form users see everywhere:
// "<operation> <path>: <reason>", the reason being the C library's
// strerror text with its first letter in lower case
// ("open /x: no such file or directory").
#pragma once

#include <string>
#include <string_view>

namespace murvex {

// The reason text for an errno value, lower-cased first letter
// ("no such file or directory", "permission denied").
std::string ErrnoReason(int errnum);

// "<op> <path>: <reason>" for errnum.
std::string SysError(std::string_view op, std::string_view path, int errnum);

}  // namespace murvex
