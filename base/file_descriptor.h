#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace powapon {

// Owns one open file descriptor and closes it when it goes. Close reports what closing said, for
// the files whose close can fail a save; the destructor closes without a word.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~FileDescriptor() { Reset(); }

  bool IsOpen() const { return fd_ >= 0; }
  int Get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes the descriptor; 0, or the errno of a close that failed.
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(Release()) == 0 ? 0 : errno;
  }

 private:
  int fd_ = -1;
};

}  // namespace powapon
