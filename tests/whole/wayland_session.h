#pragma once

#include <QImage>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "support/process.h"
#include "support/temp_folder.h"

namespace powapon::testing {

// A headless Wayland compositor of the test's own: weston, drawing in memory with pixman, on a
// socket and in a runtime folder of its own. With XWayland it also serves an X display, whose
// server it starts when the first X client connects.
class WaylandSession {
 public:
  explicit WaylandSession(bool withXWayland);
  // Ends weston by its id (it ends its XWayland and its own clients) and removes its folder.
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  // What a program finds on such a desktop: the Wayland display, the runtime folder, the session
  // type and, with XWayland, the X display.
  std::map<std::string, std::string> Environment() const;
  // The X display XWayland serves, or "" without XWayland.
  const std::string& XDisplay() const { return xDisplay_; }

  // The whole output as weston's screenshooter takes it, or a null image.
  QImage Screenshot() const;
  std::string Log() const;

 private:
  TempFolder scratch_;
  std::filesystem::path runtime_;
  std::string socket_;
  std::string xDisplay_;
  std::unique_ptr<Process> weston_;
};

}  // namespace powapon::testing
