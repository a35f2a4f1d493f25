#include "desktop/qt_bitmap_decoder.h"

#include <QByteArray>
#include <QImage>

namespace powapon {

std::optional<Bitmap> QtBitmapDecoder::Decode(std::span<const std::uint8_t> bytes) {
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

}  // namespace powapon
