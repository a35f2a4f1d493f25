#pragma once

#include "app/message_boxes.h"

namespace powapon {

// Message boxes drawn by the page. A box holds up the handler that opened it until the user has
// closed it (the handler is suspended, and resumed from the page's event loop), while the timers
// and the music go on reaching the program. A box asked for while another holds up its handler
// (an error in a timer's tick) is shown without waiting for it.
class WebMessageBoxes final : public MessageBoxes {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowErrorReport(const std::string& message) override;

 private:
  void Show(const std::string& text, bool stopIcon);
  bool waiting_ = false;
};

}  // namespace powapon
