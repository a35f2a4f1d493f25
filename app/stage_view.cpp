/*
 * Paints the stage's current bitmap and turns a left press and release inside the widget into one
 * OnClick call. The view keeps only a reference to the image, so each paint shows whatever
 * Picture() returns then.
 */
#include "app/stage_view.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace powapon {

StageView::StageView(const TImage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  // Qt no longer clears the background before a paint, which is why paintEvent fills it when there
  // is no bitmap.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void StageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Bitmap* bitmap = stage_.Picture();
  if (!bitmap) {
    // No drawing yet: the window's background shows.
    painter.fillRect(rect(), palette().window());
    return;
  }
  // QImage wraps the pixels without copying them, so they must stay put until drawing ends; a
  // 250-pixel row takes 1000 bytes.
  const QImage image(reinterpret_cast<const uchar*>(bitmap->Pixels.data()), bitmap->Width, bitmap->Height,
                     qsizetype(bitmap->Width) * 4, QImage::Format_RGB32);
  // Unscaled in layout pixels; on a scaled screen the pixels are repeated, never smoothed.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRect(0, 0, bitmap->Width, bitmap->Height), image);
}

void StageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void StageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  // Cleared before the callback, which may open a modal box and run further events.
  pressed_ = false;
  if (clicked && OnClick) OnClick();
}

}  // namespace powapon
