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
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.Fail(SystemInOutError(errno, path));
    return;
  }
  struct stat info {};
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd);
    result.Fail(SystemInOutError(error, path));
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
