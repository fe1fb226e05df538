/*
 * Computes the base directories from environment variables and looks up configuration files in
 * them. FromEnvironment settles home first, because both the expansion of the other values and
 * their defaults are built on it. Values pass through ExpandHome and then IsUsable, so a relative
 * path is dropped rather than resolved against the working directory. FindConfig later searches
 * the resulting record in order of precedence.
 */
#include "base/xdg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "base/path.h"

namespace murvex {
namespace {

bool IsUsable(std::string_view dir) { return !dir.empty() && dir[0] == '/'; }

// A single-directory variable: its expansion when that is absolute, else the default.
std::string SingleDir(const char* value, std::string_view home, std::string_view fallback) {
  if (value != nullptr) {
    std::string dir = ExpandHome(value, home);
    if (IsUsable(dir)) return dir;
  }
  return JoinPath(home, fallback);
}

// Splits at ":", expands, drops what is not absolute and keeps the first of equal elements.
void AppendDirList(std::string_view list, std::string_view home, std::vector<std::string>& out) {
  size_t start = 0;
  // With <=, an empty list still makes one pass, whose empty element is dropped. "/a::/b" gives
  // "/a", an empty element and "/b"; start then becomes 7, past the size of 6, and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    std::string dir = ExpandHome(list.substr(start, end - start), home);
    if (IsUsable(dir) && std::find(out.begin(), out.end(), dir) == out.end()) {
      out.push_back(std::move(dir));
    }
    start = end + 1;
  }
}

}  // namespace

std::string ExpandHome(std::string_view value, std::string_view home) {
  // There is no lookup of user names: "~bob" gives home joined with "bob".
  if (!value.empty() && value[0] == '~') return JoinPath(home, value.substr(1));
  constexpr std::string_view kHomeVar = "$HOME";
  if (value.starts_with(kHomeVar)) return JoinPath(home, value.substr(kHomeVar.size()));
  return std::string(value);
}

BaseDirs BaseDirs::FromEnvironment(const std::function<const char*(const char*)>& getenv_fn) {
  auto lookup = [&getenv_fn](const char* name) -> const char* {
    // An empty getenv_fn, the default, falls back to the process environment.
    return getenv_fn ? getenv_fn(name) : std::getenv(name);
  };
  BaseDirs dirs;
  const char* home = lookup("HOME");
  dirs.home = (home != nullptr && home[0] != '\0') ? home : "/";
  dirs.config_home = SingleDir(lookup("XDG_CONFIG_HOME"), dirs.home, ".config");
  dirs.data_home = SingleDir(lookup("XDG_DATA_HOME"), dirs.home, ".local/share");
  const char* config_dirs = lookup("XDG_CONFIG_DIRS");
  if (config_dirs != nullptr) AppendDirList(config_dirs, dirs.home, dirs.config_dirs);
  // Tests the result, not the variable, so a list with only relative elements, such as "etc:conf",
  // also gets the default.
  if (dirs.config_dirs.empty()) AppendDirList("/etc/xdg", dirs.home, dirs.config_dirs);
  return dirs;
}

std::optional<std::string> BaseDirs::FindConfig(std::string_view relative_name) const {
  struct stat st;
  std::string candidate = JoinPath(config_home, relative_name);
  // The user's own directory comes first, so its file hides one of the same name in config_dirs. A
  // dangling link fails stat and the search goes on.
  if (stat(candidate.c_str(), &st) == 0) return candidate;
  for (const std::string& dir : config_dirs) {
    candidate = JoinPath(dir, relative_name);
    if (stat(candidate.c_str(), &st) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace murvex
