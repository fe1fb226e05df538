#include "base/result.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace murvex::internal {

void ResultMisuse(const char* what) {
  const std::string text = std::string("murvex: internal error: ") + what + "\n";
  // One write: the process is about to abort, and nothing else may run first.
  [[maybe_unused]] ssize_t n = write(2, text.data(), text.size());
  abort();
}

}  // namespace murvex::internal
