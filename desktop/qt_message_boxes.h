#pragma once

#include "app/message_boxes.h"

namespace powapon {

// Message boxes as application-modal Qt dialogs of their own, centred on the screen.
class QtMessageBoxes final : public MessageBoxes {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowErrorReport(const std::string& message) override;
};

}  // namespace powapon
