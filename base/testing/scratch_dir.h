// Scratch space for tests: a fresh directory or file under $TMPDIR (or /tmp
// when that is unset or empty) that is gone again when its object goes. A
// failure to make one is reported to the running test as a non-fatal failure;
// the fixture then stops on ok() or fd().
#pragma once

#include <string>
#include <string_view>

namespace murvex::testing {

// A fresh directory named PREFIX-XXXXXX, removed with everything below it
// (links are removed, not followed) by Remove() or else by the destructor.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Whether the directory was made; path() is empty when it was not.
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string Path(std::string_view relative) const;
  // WriteFile(Path(relative), content) (file_util.h); returns that path.
  std::string Write(std::string_view relative, std::string_view content) const;
  // Removes the directory now; true when nothing of it is left.
  bool Remove();

 private:
  std::string path_;
  bool removed_ = false;
};

// A fresh empty file named PREFIX-XXXXXX, open for reading and writing on
// fd() (-1 when it could not be made); closed and removed by the destructor.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view prefix);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Everything in the file now; empty when it cannot be read.
  std::string Contents() const;

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace murvex::testing
