#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/bitmap.h"
#include "support/process.h"
#include "support/temp_folder.h"

struct xcb_connection_t;

namespace powapon::testing {

// An X server of the test's own (Xvfb), optionally with a real window manager (openbox).
class XSession {
 public:
  explicit XSession(bool withWindowManager, QSize screen = {1024, 768});
  // Joins an X server that another process serves, such as a Wayland compositor's XWayland.
  explicit XSession(const std::string& runningDisplay);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  const std::string& Display() const { return display_; }
  // The environment a program needs to show its windows on this server.
  std::map<std::string, std::string> Environment() const;
  // Runs an X tool (xdotool, xprop...) against this server.
  std::optional<std::string> Tool(std::vector<std::string> argv,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;

  // The pixels of a part of the screen, read straight from the server (a few milliseconds).
  QImage Grab(const QRect& area) const;
  QImage Screenshot() const;
  // Where a window's client area lies on the screen, or nothing once the window is gone.
  std::optional<QRect> ClientArea(const std::string& window) const;
  // Where the window's frame lies on the screen: the window manager's window that holds it, or the
  // window itself when it has no frame. Nothing once the window is gone.
  std::optional<QRect> Frame(const std::string& window) const;
  // Ends the window manager and the X server by their ids, as when the desktop session is over.
  void EndServer();
  // Asks the window manager to close a window, the way a taskbar or pager does (_NET_CLOSE_WINDOW).
  void RequestClose(const std::string& window) const;

 private:
  void SettleTheKeyboard(std::chrono::steady_clock::time_point deadline) const;
  std::uint32_t Atom(const std::string& name) const;
  // A client message to the root window, as EWMH has clients ask the window manager.
  void AskTheWindowManager(std::uint32_t window, const std::string& request,
                           std::initializer_list<std::uint32_t> data) const;
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> windowManager_;
  std::string display_;
  TempFolder scratch_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
};

// The visible windows whose name matches the pattern (xdotool's regular expression), by id.
std::vector<std::string> VisibleWindows(const XSession& x, const std::string& namePattern);

// The visible window of that name once it is mapped, or nothing within the timeout.
std::optional<std::string> WaitForWindow(const XSession& x, const std::string& namePattern,
                                         std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The colour of a screen pixel as an opaque colour.
inline TColor PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

}  // namespace powapon::testing
