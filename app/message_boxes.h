#pragma once

#include <string>

namespace powapon {

// The application title: the caption of every message box and the program's name on the desktop.
inline constexpr const char* kApplicationTitle = "ぽわぽん";

// The modal message boxes. Each returns once the user has closed its box; while a box is open the
// timers keep ticking and the main window takes no input.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A box with the text (a carriage return breaks the line), no icon and one "OK" button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The error report: the stop icon, one "OK" button and the error's message.
  virtual void ShowErrorReport(const std::string& message) = 0;
};

}  // namespace powapon
