#include "scene/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/file_descriptor.h"
#include "scene/bmp_check.h"
#include "scene/picture_errors.h"

namespace powapon {
namespace {

// No whole bitmap within the size limit is larger than this.
constexpr off_t kMaxFileSize = off_t(kMaxBitmapSide) * kMaxBitmapSide * 4 + 65536;

}  // namespace

std::vector<std::uint8_t> ReadPictureFile(const std::string& path) {
  // Opened without blocking, so that a FIFO opens at once and is refused with the other files
  // that are not plain files.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) throw EFOpenError(path);
  if (info.st_size > kMaxFileSize) throw EInvalidGraphic();
  std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) throw EFOpenError(path);
    if (n == 0) break;
    done += std::size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace powapon
