/*
 * Builds error texts from an errno value, SysError putting the operation and path before the
 * reason from ErrnoReason.
 */
#include "base/syserror.h"

#include <cctype>
#include <cstring>

namespace murvex {

std::string ErrnoReason(int errnum) {
  std::string reason = strerror(errnum);
  if (!reason.empty())
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::string SysError(std::string_view op, std::string_view path, int errnum) {
  std::string s;
  // The 40 is only a guess at the reason's length; longer texts still fit by reallocation.
  s.reserve(op.size() + path.size() + 40);
  s.append(op).append(" ").append(path).append(": ").append(ErrnoReason(errnum));
  return s;
}

}  // namespace murvex
