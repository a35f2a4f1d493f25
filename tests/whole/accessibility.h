#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// A private D-Bus bus on which the program publishes its accessibility tree (as a screen reader
// would ask it to), so that a test can read what a screen reader would: the texts of its message
// boxes, and the roles and names of the window's parts.
class AccessibilityBus {
 public:
  // Whether a screen reader listens on the bus for the names the program announces.
  enum class Listener { None, ForNames };

  explicit AccessibilityBus(Listener listener = Listener::None);
  ~AccessibilityBus();
  AccessibilityBus(const AccessibilityBus&) = delete;
  AccessibilityBus& operator=(const AccessibilityBus&) = delete;

  // What the program's environment needs to publish its tree on this bus.
  std::map<std::string, std::string> Environment() const;

  struct Box {
    std::string title;
    std::string text;  // lines joined by "\n"
  };
  // The message boxes the program shows now.
  std::vector<Box> MessageBoxes() const;

  struct Object {
    std::string role;  // Qt's role name on AT-SPI, such as "push button" or "graphic"
    std::string name;
  };
  // Every object of the program's windows now, each window before what it holds.
  std::vector<Object> Objects() const;

  // Every name the program has announced as changed so far, in order (Listener::ForNames).
  std::vector<std::string> NamesAnnounced() const;

 private:
  std::filesystem::path HeardFile() const { return scratch_.Path() / "heard.out"; }

  TempFolder scratch_;
  std::unique_ptr<Process> daemon_;
  std::unique_ptr<Process> launcher_;
  std::unique_ptr<Process> listener_;
  std::string address_;
};

}  // namespace powapon::testing
