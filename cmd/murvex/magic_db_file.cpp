#include "cmd/murvex/magic_db_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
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

// The names in dir that end in ".mgc" and are regular files or symbolic
// links, byte-wise sorted; empty when dir cannot be listed. Anything else
// under such a name (a directory, a FIFO) is not an old database and is
// none of our business.
std::vector<std::string> ListOldDatabases(const std::string& dir) {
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
    if (!name.ends_with(kMgcSuffix)) continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    if (type == DT_REG || type == DT_LNK) names.emplace_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// The part of a database that libmagic checks before it trusts the rest:
// the header record (magic number, format version, entry counts).
constexpr size_t kHeaderSize = 376;

// Whether the regular file at path, of status st, has data's size and
// begins with data's header. A file that cannot be read does not match.
bool MatchesData(const std::string& path, const struct stat& st, std::string_view data) {
  if (static_cast<uint64_t>(st.st_size) != data.size()) return false;
  const size_t want = std::min(kHeaderSize, data.size());
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char header[kHeaderSize];
  size_t got = 0;
  while (got < want) {
    ssize_t n = pread(fd, header + got, want - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  return got == want && data.substr(0, want) == std::string_view(header, want);
}

// Writes all of data to fd and syncs it: the data must be on disk before
// the file gets its name, or a crash could leave an empty file under it.
// File systems that cannot sync (EINVAL) are accepted as they are. On
// failure op and errno_out say what failed.
bool WriteAndSync(int fd, std::string_view data, const char*& op, int& errno_out) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      op = "write";
      errno_out = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 && errno != EINVAL) {
    op = "sync";
    errno_out = errno;
    return false;
  }
  return true;
}

// Gives the unnamed file fd the name file. A name that is taken (an old
// or damaged file, or the database that a concurrent run has just put in
// place) is used if it holds data and replaced otherwise.
bool LinkIntoPlace(int fd, const std::string& file, std::string_view data, const char*& op,
                   int& errno_out) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, only a process allowed to open files by handle may link one.
    if (errno == ENOENT && linkat(fd, "", AT_FDCWD, file.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) break;
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && MatchesData(file, st, data)) {
      return true;
    }
    if (unlink(file.c_str()) != 0 && errno != ENOENT) break;
  }
  op = "link";
  errno_out = errno;
  return false;
}

// The fallback where the file system has no unnamed files: a temporary name
// that no other run can pick, in this or any other PID namespace (random,
// created exclusively), renamed into place once complete.
bool WriteUnderTemporaryName(const std::string& dir, const std::string& name,
                             const std::string& file, std::string_view data, const char*& op,
                             int& errno_out) {
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    uint64_t r = 0;
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r)) {
      r = static_cast<uint64_t>(getpid()) * 0x9E3779B97F4A7C15u ^
          static_cast<uint64_t>(time(nullptr)) ^ static_cast<uint64_t>(attempt);
    }
    char suffix[17];
    snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(r));
    tmp = dir + "/." + name + "." + suffix + ".tmp";
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    op = "open";
    errno_out = errno;
    return false;
  }
  bool ok = WriteAndSync(fd, data, op, errno_out);
  if (close(fd) != 0 && ok && errno != EINTR) {
    op = "close";
    errno_out = errno;
    ok = false;
  }
  if (ok && rename(tmp.c_str(), file.c_str()) != 0) {
    op = "rename";
    errno_out = errno;
    ok = false;
  }
  if (!ok) unlink(tmp.c_str());
  return ok;
}

// Writes data as the file dir/name: as an unnamed file that gets its name
// only when complete, so that a run killed part-way leaves nothing behind.
bool WriteDatabase(const std::string& dir, const std::string& name, const std::string& file,
                   std::string_view data, const char*& op, int& errno_out) {
  int fd;
  do {
    fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // File systems without unnamed files say so in one of these ways.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
      return WriteUnderTemporaryName(dir, name, file, data, op, errno_out);
    }
    op = "open";
    errno_out = errno;
    return false;
  }
  bool ok = WriteAndSync(fd, data, op, errno_out) && LinkIntoPlace(fd, file, data, op, errno_out);
  close(fd);
  return ok;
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
  if (stat(file.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      return Error{"The libmagic database at " + file +
                   " is not a regular file: remove it or move it away"};
    }
    // A damaged file (cut short, emptied, overwritten) would fail or
    // mistype every run: only one that holds our database is used.
    if (MatchesData(file, st, data)) return file;
  } else if (errno != ENOENT) {
    return file;  // libmagic tells what is wrong with it
  }

  for (const std::string& entry : ListOldDatabases(dir)) {
    // A run started at the same time may just have put our own file in place.
    if (entry == name) continue;
    std::string path = dir + "/" + entry;
    // An entry that is already gone was removed by a run started at the
    // same moment: what we wanted has happened.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return Error{SysError("remove", path, errno)};
  }

  const char* op = "open";
  if (!WriteDatabase(dir, name, file, data, op, err)) {
    return Error{"Could not create a copy of libmagic database at " + file +
                 ", error is: " + SysError(op, file, err)};
  }
  return file;
}

}  // namespace murvex
