/*
 * Saves a variable on construction and restores it on destruction, so nested objects unwind in
 * reverse order.
 */
#include "base/testing/scoped_env.h"

#include <cstdlib>

namespace murvex::testing {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied, because the setenv or unsetenv below may invalidate the pointer.
  if (const char* old = getenv(name)) old_ = old;
  value ? setenv(name, value, 1) : unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str());
}

}  // namespace murvex::testing
