// Sets or unsets an environment variable for the life of the object, then
// puts back what was there (the value, or no variable at all).
#pragma once

#include <optional>
#include <string>

namespace murvex::testing {

class ScopedEnv {
 public:
  // value null: unset name.
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace murvex::testing
