/*
 * Makes uniquely named scratch directories and files and removes them again. Both constructors
 * fill in a name from Template and store it in path_ only on success, so an empty path_ marks a
 * failed object. The destructors rely on that state, or on fd_, to know whether there is anything
 * to clean up.
 */
#include "base/testing/scratch_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "base/testing/file_util.h"

namespace murvex::testing {
namespace {

// The mkdtemp/mkstemp template for prefix under the temporary directory.
std::string Template(std::string_view prefix) {
  const char* tmp = getenv("TMPDIR");
  std::string root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  return root + "/" + std::string(prefix) + "-XXXXXX";
}

}  // namespace

ScratchDir::ScratchDir(std::string_view prefix) {
  std::string name = Template(prefix);
  // mkdtemp replaces the X characters in place, hence the writable buffer; name then holds the
  // real path.
  if (mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp " << name << ": " << std::strerror(errno);
    return;
  }
  path_ = std::move(name);
}

ScratchDir::~ScratchDir() { Remove(); }

std::string ScratchDir::Path(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string ScratchDir::Write(std::string_view relative, std::string_view content) const {
  std::string path = Path(relative);
  WriteFile(path, content);
  return path;
}

bool ScratchDir::Remove() {
  // Once removed, the path is not touched again, so a later directory of the same name survives
  // the destructor.
  if (path_.empty() || removed_) return true;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  // After an error removed_ stays false, so another call, or the destructor, tries again.
  removed_ = !ec;
  return removed_;
}

ScratchFile::ScratchFile(std::string_view prefix) {
  std::string name = Template(prefix);
  fd_ = mkstemp(name.data());
  if (fd_ < 0) {
    ADD_FAILURE() << "mkstemp " << name << ": " << std::strerror(errno);
    return;
  }
  path_ = std::move(name);
}

ScratchFile::~ScratchFile() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
}

// Opens the file anew by path, so the offset of fd_ does not move.
std::string ScratchFile::Contents() const { return ReadFile(path_).value_or(""); }

}  // namespace murvex::testing
