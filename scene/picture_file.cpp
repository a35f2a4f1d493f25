#include "scene/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QImage>
#include <vector>

#include "scene/bmp_check.h"
#include "scene/picture_errors.h"

namespace powapon {
namespace {

// No whole bitmap within the size limit is larger than this.
constexpr off_t kMaxFileSize = off_t(kMaxBitmapSide) * kMaxBitmapSide * 4 + 65536;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::vector<std::uint8_t> ReadPictureFile(const std::string& path) {
  // Opened without blocking, so that a FIFO opens at once and is refused with the other files
  // that are not plain files.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) throw EFOpenError(path);
  if (info.st_size > kMaxFileSize) throw EInvalidGraphic();
  std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) throw EFOpenError(path);
    if (n == 0) break;
    done += std::size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace

std::optional<Bitmap> DecodeBitmap(std::span<const std::uint8_t> bytes) {
  if (!IsWholeBitmap(bytes)) return std::nullopt;
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  QImage image;
  if (!image.loadFromData(data, "BMP") || image.isNull()) return std::nullopt;
  // Straight (not premultiplied) colours, whatever the file's alpha says; the alpha is then dropped.
  image = image.convertToFormat(QImage::Format_ARGB32);
  Bitmap bitmap(image.width(), image.height(), clWhite);
  for (int y = 0; y < bitmap.Height; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    TColor* out = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width; ++x) out[x] = in[x] | 0xFF000000u;
  }
  return bitmap;
}

namespace {

template <class Decode>
void LoadPictureWith(TImage& slot, const std::string& path, Decode&& decode) {
  const std::vector<std::uint8_t> bytes = ReadPictureFile(path);
  if (bytes.empty()) {
    slot.SetPicture(Bitmap());
    return;
  }
  std::optional<Bitmap> bitmap = decode(bytes);
  if (!bitmap) throw EInvalidGraphic();
  slot.SetPicture(std::move(*bitmap));
}

}  // namespace

void LoadPicture(TImage& slot, const std::string& path) { LoadPictureWith(slot, path, DecodeBitmap); }

void LoadPicture(TImage& slot, const std::string& path, RecentPictures& recent) {
  LoadPictureWith(slot, path, [&recent](std::span<const std::uint8_t> bytes) { return recent.Decode(bytes); });
}

}  // namespace powapon
