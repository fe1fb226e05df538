/*
 * Serves an archive straight from a file descriptor: pos_ follows the descriptor's offset through
 * Read and Skip, so that a regular file can be skipped by seeking, while anything else falls back
 * to ByteSource::Skip.
 */
#include "archive/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/syserror.h"

namespace murvex::archive {
namespace {

class FileSource final : public ByteSource {
 public:
  FileSource(int fd, std::string path, off_t size, bool seekable)
      : fd_(fd), path_(std::move(path)), size_(size), seekable_(seekable) {}
  ~FileSource() override { close(fd_); }

  Result<size_t> Read(char* buf, size_t n) override {
    for (;;) {
      const ssize_t got = read(fd_, buf, n);
      if (got >= 0) {
        pos_ += got;
        return static_cast<size_t>(got);
      }
      // A signal that interrupts the read before any byte arrives is no failure: try again.
      if (errno != EINTR) return Error{SysError("read", path_, errno)};
    }
  }

  std::optional<FileSpan> File() const override {
    if (!seekable_) return std::nullopt;
    return FileSpan{fd_, static_cast<uint64_t>(size_), static_cast<uint64_t>(pos_)};
  }

  // Seeking past the end would only show itself at the next read; the size
  // known from fstat tells at once that the file ends inside the skip.
  Status Skip(uint64_t n) override {
    if (!seekable_) return ByteSource::Skip(n);
    // Comparing with what is left avoids overflow in pos_ + n: at 900 of 1000 bytes, a skip of 100
    // passes and 101 fails.
    if (n > static_cast<uint64_t>(size_ - pos_)) return Error{"unexpected EOF"};
    pos_ += static_cast<off_t>(n);
    if (lseek(fd_, pos_, SEEK_SET) < 0) return Error{SysError("seek", path_, errno)};
    return Status::Ok();
  }

 private:
  int fd_;
  std::string path_;
  off_t size_;
  bool seekable_;
  off_t pos_ = 0;
};

}  // namespace

Result<std::unique_ptr<ByteSource>> OpenFileSource(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{SysError("open", path, errno)};
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno, so it is saved first.
    const int err = errno;
    close(fd);
    return Error{SysError("stat", path, err)};
  }
  const bool seekable = S_ISREG(st.st_mode);
  if (seekable) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // Pipes and devices get size 0, which goes unused because File and Skip test seekable_ first.
  return std::unique_ptr<ByteSource>(new FileSource(fd, path, seekable ? st.st_size : 0, seekable));
}

}  // namespace murvex::archive
