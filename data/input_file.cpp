#include "data/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace powapon {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void InputFile::Open(const std::string& path, InOutResult& result) {
  path_ = path;
  // Without blocking: a FIFO opens at once here and is then refused with any other special file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result.Fail(SystemInOutError(errno, path));
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.Fail(SystemInOutError(errno, path));
    ::close(fd);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    result.Fail(NotAFileError());
    ::close(fd);
    return;
  }
  fd_ = fd;
}

void InputFile::Close(InOutResult& result) {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) result.Fail(SystemInOutError(errno, path_));
}

std::size_t InputFile::Read(std::span<char> into) {
  for (;;) {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    if (n >= 0) return std::size_t(n);
    if (errno != EINTR) throw SystemInOutError(errno, path_);
  }
}

}  // namespace powapon
