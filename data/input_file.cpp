#include "data/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace powapon {

void InputFile::Open(const std::string& path, InOutResult& result) {
  path_ = path;
  // Without blocking: a FIFO opens at once here and is then refused with any other special file.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0) {
    result.Fail(SystemInOutError(errno, path));
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    result.Fail(NotAFileError());
    return;
  }
  file_ = std::move(file);
}

void InputFile::Close(InOutResult& result) {
  if (const int error = file_.Close(); error != 0) result.Fail(SystemInOutError(error, path_));
}

std::size_t InputFile::Read(std::span<char> into) {
  for (;;) {
    const ssize_t n = ::read(file_.Get(), into.data(), into.size());
    if (n >= 0) return std::size_t(n);
    if (errno != EINTR) throw SystemInOutError(errno, path_);
  }
}

}  // namespace powapon
