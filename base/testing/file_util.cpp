/*
 * Reads and writes whole files in binary mode, so that bytes pass unchanged.
 */
#include "base/testing/file_util.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

namespace murvex::testing {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  // An empty file sets failbit on s, yet s.str() still gives "", which stays distinct from
  // nullopt.
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view content) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  // A bare name such as "a.txt" has no parent to create.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (ec) {
    ADD_FAILURE() << "create_directories " << parent << ": " << ec.message();
    return;
  }
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // Closing first flushes the buffer, so the check below also sees late write errors.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

}  // namespace murvex::testing
