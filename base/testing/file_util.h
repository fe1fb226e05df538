// Whole-file reads and writes for tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace murvex::testing {

// The whole content of the file at path; nullopt when it cannot be opened.
std::optional<std::string> ReadFile(const std::string& path);

// Replaces the file at path with content, creating missing parent
// directories. A failure fails the running test (non-fatally): a fixture
// that cannot be written would only make later checks fail for no clear
// reason.
void WriteFile(const std::string& path, std::string_view content);

}  // namespace murvex::testing
