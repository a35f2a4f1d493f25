#pragma once

#include <QPushButton>

namespace powapon {

// A push button that Enter presses as well as Space and the mouse.
class BitBtn final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace powapon
