#pragma once

#include <QPixmap>
#include <QPushButton>

namespace powapon {

// A push button that Enter presses as well as Space and the mouse.
class BitBtn final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Draws as a plain push button does, from a picture of each look kept once drawn: every press
  // repaints the button twice, and drawing its bold italic caption anew each time is the dearest
  // part of a press.
  void paintEvent(QPaintEvent* event) override;

 private:
  // Everything the style draws a push button from, and the picture it drew.
  struct Look {
    int state = -1;
    int features = 0;
    QSize size;
    QString text;
    qint64 palette = 0;
    QFont font;
    qreal pixelRatio = 0;
    QPixmap picture;
  };
  Look looks_[4];
  int nextLook_ = 0;
};

}  // namespace powapon
