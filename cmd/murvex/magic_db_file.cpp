#include "cmd/murvex/magic_db_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "base/syserror.h"

extern "C" const char murvex_magic_db_begin[];
extern "C" const char murvex_magic_db_end[];

namespace murvex {
namespace {

constexpr std::string_view kMgcSuffix = ".mgc";

// Creates dir and its missing parents (0755). On failure errno_out and
// failed_path name the mkdir that failed; a non-directory in the way of an
// element is reported as that element's "not a directory".
bool MakeDirs(const std::string& dir, std::string& failed_path, int& errno_out) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    failed_path = dir;
    errno_out = ENOTDIR;
    return false;
  }
  size_t end = dir.find_last_not_of('/');
  size_t parent_end = end == std::string::npos ? std::string::npos : dir.rfind('/', end);
  if (parent_end != std::string::npos && parent_end > 0) {
    if (!MakeDirs(dir.substr(0, parent_end), failed_path, errno_out)) return false;
  }
  if (mkdir(dir.c_str(), 0755) == 0) return true;
  int err = errno;
  // Someone else may have created it meanwhile.
  if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  failed_path = dir;
  errno_out = err;
  return false;
}

// The names in dir that end in ".mgc", byte-wise sorted; empty when dir cannot be listed.
std::vector<std::string> ListMgcEntries(const std::string& dir) {
  std::vector<std::string> names;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return names;
  }
  while (const dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name.ends_with(kMgcSuffix)) names.emplace_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Removes a file or an empty directory. The reason reported is rmdir's
// unless rmdir found no directory there, in which case it is unlink's.
Status RemoveEntry(const std::string& path) {
  // An entry that is already gone was removed by a run started at the same
  // moment: what we wanted has happened.
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
  int unlink_err = errno;
  if (rmdir(path.c_str()) == 0 || errno == ENOENT) return Status::Ok();
  int rmdir_err = errno;
  return Error{SysError("remove", path, rmdir_err == ENOTDIR ? unlink_err : rmdir_err)};
}

// Writes data to tmp_path; on failure op and errno_out say what failed.
bool WriteFile(const std::string& tmp_path, std::string_view data, const char*& op,
               int& errno_out) {
  int fd;
  do {
    fd = open(tmp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    op = "open";
    errno_out = errno;
    return false;
  }
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      op = "write";
      errno_out = n < 0 ? errno : EIO;
      close(fd);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // The data must be on disk before the rename publishes it, or a crash
  // could leave an empty file under the final name. File systems that
  // cannot sync (EINVAL) are accepted as they are.
  if (fsync(fd) != 0 && errno != EINVAL) {
    op = "sync";
    errno_out = errno;
    close(fd);
    return false;
  }
  if (close(fd) != 0 && errno != EINTR) {
    op = "close";
    errno_out = errno;
    return false;
  }
  return true;
}

}  // namespace

std::string_view EmbeddedMagicDb() {
  // The two symbols belong to one object, so their distance is its size.
  auto begin = reinterpret_cast<std::uintptr_t>(murvex_magic_db_begin);
  auto end = reinterpret_cast<std::uintptr_t>(murvex_magic_db_end);
  return std::string_view(murvex_magic_db_begin, end - begin);
}

Result<std::string> GetDbPath(std::string_view data_home, int version, std::string_view data) {
  std::string dir(data_home);
  dir += "/murvex";
  std::string failed_path;
  int err = 0;
  if (!MakeDirs(dir, failed_path, err)) {
    return Error{"We've had issues creating a directory for the libmagic database at " + dir +
                 ", error is: " + SysError("mkdir", failed_path, err)};
  }

  const std::string name = std::to_string(version) + std::string(kMgcSuffix);
  std::string file = dir + "/" + name;
  struct stat st;
  if (stat(file.c_str(), &st) == 0 || errno != ENOENT) return file;

  for (const std::string& entry : ListMgcEntries(dir)) {
    // A run started at the same time may just have put our own file in place.
    if (entry == name) continue;
    Status removed = RemoveEntry(dir + "/" + entry);
    if (!removed.ok()) return Error{removed.message()};
  }

  // Written under a name that does not end in ".mgc", so that neither a
  // partial file nor a concurrent run's cleanup can get in the way, then
  // renamed into place in one step.
  std::string tmp = dir + "/." + name + "." + std::to_string(getpid()) + ".tmp";
  const char* op = "open";
  bool written = WriteFile(tmp, data, op, err);
  if (written && rename(tmp.c_str(), file.c_str()) != 0) {
    op = "rename";
    err = errno;
    written = false;
  }
  if (!written) {
    unlink(tmp.c_str());
    return Error{"Could not create a copy of libmagic database at " + file +
                 ", error is: " + SysError(op, file, err)};
  }
  return file;
}

}  // namespace murvex
