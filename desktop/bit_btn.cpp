/*
 * Clicks the button on the first press of Enter, while auto-repeats and other keys go to
 * QPushButton.
 */
#include "desktop/bit_btn.h"

#include <QKeyEvent>

namespace powapon {

void BitBtn::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace powapon
