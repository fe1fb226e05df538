// The XDG base directories, computed from the environment. A run computes
// them once at start-up (BaseDirs::FromEnvironment) and passes the record to
// whoever needs it; nothing here is global.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvex {

struct BaseDirs {
  std::string home;                      // HOME, or "/" when unset or empty
  std::string config_home;               // XDG_CONFIG_HOME rule, default home/.config
  std::vector<std::string> config_dirs;  // XDG_CONFIG_DIRS rule, default {"/etc/xdg"}
  std::string data_home;                 // XDG_DATA_HOME rule, default home/.local/share

  // Reads HOME, XDG_CONFIG_HOME, XDG_CONFIG_DIRS and XDG_DATA_HOME through
  // getenv (a null result meaning unset). Tests pass their own lookup.
  static BaseDirs FromEnvironment(
      const std::function<const char*(const char*)>& getenv_fn = nullptr);

  // The first existing file (status readable, links followed; any kind of
  // file counts) among config_home/name and then each config_dirs[i]/name,
  // each joined and cleaned. Empty optional when none exists.
  std::optional<std::string> FindConfig(std::string_view relative_name) const;
};

// Home expansion: "~rest" becomes JoinPath(home, rest); a value of five or
// more characters that begins with "$HOME" becomes JoinPath(home, rest after
// "$HOME"); anything else is returned unchanged.
std::string ExpandHome(std::string_view value, std::string_view home);

}  // namespace murvex
