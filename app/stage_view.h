#pragma once

#include <QWidget>
#include <functional>

#include "scene/image.h"

namespace powapon {

// Shows the stage's bitmap 1:1 at its top left corner and reports completed left clicks.
class StageView final : public QWidget {
 public:
  StageView(const TImage& stage, QWidget* parent);
  std::function<void()> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const TImage& stage_;
  bool pressed_ = false;
};

}  // namespace powapon
