#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/file_descriptor.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/x_session.h"

namespace powapon::testing {

// Key presses that go out at a moment the test can note. xdotool is started, connected to the X
// server and waiting for its next command before the press, so that its start-up (a fork, an
// exec, the connection and the keyboard map: tens of milliseconds on a busy machine) is not taken
// for the program's own delay.
class ReadyKeyboard {
 public:
  explicit ReadyKeyboard(const XSession& x);
  ~ReadyKeyboard();
  ReadyKeyboard(const ReadyKeyboard&) = delete;
  ReadyKeyboard& operator=(const ReadyKeyboard&) = delete;

  // Whether xdotool is waiting for a press.
  bool Ready() const { return commands_.IsOpen(); }
  // Presses the key now, to the window that has the keyboard focus; the moment just before it went
  // out, or nothing when it could not be sent.
  std::optional<std::chrono::steady_clock::time_point> Press(const std::string& key);

 private:
  TempFolder scratch_;
  std::unique_ptr<Process> xdotool_;
  FileDescriptor commands_;
};

}  // namespace powapon::testing
