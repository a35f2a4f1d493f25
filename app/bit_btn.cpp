/*
 * Presses the button on Enter and paints it through a small cache of rendered pixmaps. Each paint
 * builds a key from the current style option, looks for an equal entry in looks_, renders into the
 * next slot on a miss, then copies the chosen picture to the widget.
 */
#include "app/bit_btn.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>
#include <iterator>

namespace powapon {

void BitBtn::keyPressEvent(QKeyEvent* event) {
  // Holding Enter clicks once: the auto-repeated presses go on to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void BitBtn::paintEvent(QPaintEvent*) {
  QStyleOptionButton option;
  initStyleOption(&option);
  const qreal pixelRatio = devicePixelRatioF();
  const Look wanted{int(option.state),
                    int(option.features),
                    option.rect.size(),
                    option.text,
                    option.palette.cacheKey(),
                    font(),
                    pixelRatio,
                    {}};
  const auto same = [&wanted](const Look& look) {
    return look.state == wanted.state && look.features == wanted.features && look.size == wanted.size &&
           look.text == wanted.text && look.palette == wanted.palette && look.font == wanted.font &&
           look.pixelRatio == wanted.pixelRatio;
  };
  // An unused slot has a pixel ratio of 0, so it matches no real look.
  const Look* look = std::find_if(std::begin(looks_), std::end(looks_), same);
  if (look == std::end(looks_)) {
    Look& drawn = looks_[nextLook_];
    // Slots are refilled in the order 0, 1, 2, 3, 0, so a fifth look replaces the one drawn first,
    // however recently it was shown.
    nextLook_ = (nextLook_ + 1) % int(std::size(looks_));
    drawn = wanted;
    // The pixmap is sized in device pixels, 498 by 74 for a 249 by 37 button at ratio 2; setting
    // the ratio next lets the style keep drawing in layout coordinates.
    drawn.picture = QPixmap(option.rect.size() * pixelRatio);
    drawn.picture.setDevicePixelRatio(pixelRatio);
    drawn.picture.fill(Qt::transparent);
    QPainter painter(&drawn.picture);
    // What a painter on the button itself starts with.
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setBrush(palette().brush(backgroundRole()));
    painter.setLayoutDirection(layoutDirection());
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    look = &drawn;
  }
  QPainter(this).drawPixmap(0, 0, look->picture);
}

}  // namespace powapon
