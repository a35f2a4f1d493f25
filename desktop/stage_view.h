#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

#include "scene/image.h"

namespace powapon {

// Shows the stage's bitmap 1:1 at its top left corner and reports completed left clicks. To
// assistive technology it is a picture named after the caption it shows.
class StageView final : public QWidget {
 public:
  StageView(const TImage& stage, QWidget* parent);
  std::function<void()> OnClick;

  // Names the stage after the caption on it, or kStageName when it shows none. A new name is
  // announced; the same caption again sends nothing.
  void ShowCaption(std::string_view caption);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const TImage& stage_;
  bool pressed_ = false;
};

}  // namespace powapon
