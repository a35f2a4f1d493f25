/*
 * Measures and draws with fonts built by the same ToQFont, so the width TextWidth returns is also
 * the width of the background TextOut fills. Drawing goes straight into the bitmap's own pixels.
 */
#include "desktop/qt_text_engine.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace powapon {
namespace {

QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  // The size in points becomes a character height in pixels, as the canvas counts it.
  f.setPixelSize(PointsToPixels(font.Size));
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

int QtTextEngine::TextWidth(const TFont& font, std::string_view text) {
  return QFontMetrics(ToQFont(font)).horizontalAdvance(ToQString(text));
}

void QtTextEngine::TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font,
                           const TBrush& brush) {
  // The image borrows the pixels without copying: 4 bytes each and no padding between rows, so a
  // row 250 wide takes 1000 bytes.
  QImage target(reinterpret_cast<uchar*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height,
                qsizetype(bitmap.Width) * 4, QImage::Format_RGB32);
  const QFont f = ToQFont(font);
  const QFontMetrics metrics(f);
  const QString s = ToQString(text);
  QPainter painter(&target);
  painter.setFont(f);
  // With any other brush style the pixels already there stay visible around the glyphs.
  if (brush.Style == TBrushStyle::bsSolid)
    painter.fillRect(x, y, metrics.horizontalAdvance(s), metrics.height(), QColor::fromRgb(brush.Color));
  painter.setPen(QColor::fromRgb(font.Color));
  // y is the top of the text, but drawText takes the baseline: y 10 with an ascent of 12 draws at
  // 22.
  painter.drawText(x, y + metrics.ascent(), s);
}

}  // namespace powapon
