#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/message_boxes.h"

namespace powapon::testing {

// Message boxes that record what they showed. WhileOpen runs as long as each box is "open", where
// a real box's own event loop would deliver timer ticks and the music's reports.
class RecordingBoxes final : public MessageBoxes {
 public:
  enum class Kind { Message, ErrorReport };
  struct Shown {
    Kind kind;
    std::string text;
  };

  std::vector<Shown> shown;
  std::function<void()> WhileOpen;

  void ShowMessage(const std::string& text) override { Show(Kind::Message, text); }
  void ShowErrorReport(const std::string& message) override { Show(Kind::ErrorReport, message); }

  // The texts of one kind, in the order shown.
  std::vector<std::string> Texts(Kind kind) const {
    std::vector<std::string> texts;
    for (const Shown& box : shown)
      if (box.kind == kind) texts.push_back(box.text);
    return texts;
  }
  std::vector<std::string> Messages() const { return Texts(Kind::Message); }
  std::vector<std::string> ErrorReports() const { return Texts(Kind::ErrorReport); }

 private:
  void Show(Kind kind, const std::string& text) {
    shown.push_back({kind, text});
    if (WhileOpen) WhileOpen();
  }
};

}  // namespace powapon::testing
