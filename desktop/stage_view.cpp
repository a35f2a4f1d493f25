/*
 * Paints whatever picture stage_ holds at that moment, turns a left press and release into one
 * OnClick, and keeps the accessible name in step with the caption. The view holds only a reference
 * to the TImage, which must outlive it.
 */
#include "desktop/stage_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "app/form_texts.h"

namespace powapon {
namespace {

// To assistive technology the stage is a picture.
QAccessibleInterface* AccessibleStage(const QString&, QObject* object) {
  // Qt may ask the factory about other objects too; null leaves those to other factories.
  auto* stage = dynamic_cast<StageView*>(object);
  return stage ? new QAccessibleWidget(stage, QAccessible::Graphic) : nullptr;
}

}  // namespace

StageView::StageView(const TImage& stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  // Qt no longer clears the background before a paint, so paintEvent has to fill it when there is
  // no bitmap.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  QAccessible::installFactory(AccessibleStage);
  setAccessibleName(QString::fromUtf8(kStageName));
}

void StageView::ShowCaption(std::string_view caption) {
  const QString name =
      caption.empty() ? QString::fromUtf8(kStageName) : QString::fromUtf8(caption.data(), qsizetype(caption.size()));
  if (name != accessibleName()) setAccessibleName(name);
}

void StageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Bitmap* bitmap = stage_.Picture();
  if (!bitmap) {
    // No drawing yet: the window's background shows.
    painter.fillRect(rect(), palette().window());
    return;
  }
  // Wraps the bitmap's pixels without copying them, so they must stay in place until drawImage
  // returns.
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
  // Dragging off the view before releasing cancels the click, and a release without a press here
  // counts for nothing.
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (clicked && OnClick) OnClick();
}

}  // namespace powapon
