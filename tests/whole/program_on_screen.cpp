/*
 * Starts the program on an X screen of its own and drives it from outside through xdotool. After
 * Start, WaitForMainWindow records the window's id and the screen position of its client area,
 * which Stage and Click add to their own coordinates. Press names no window, so its keys go
 * wherever the keyboard focus is; that is why DismissBox checks the focus before it sends Return.
 */
#include "program_on_screen.h"

#include <QRect>
#include <algorithm>

#include "support/eventually.h"

namespace powapon::testing {

std::map<std::string, std::string> NoSoundServer(const TestAppFolder& app) {
  // Sockets that do not exist. Left unset, libpulse would use the user's own server, or even start one.
  const std::string noServer = (app.Path() / "no-sound-server").string();
  return {{"PULSE_SERVER", "unix:" + noServer}, {"PIPEWIRE_REMOTE", noServer}};
}

ProgramOnScreen::ProgramOnScreen(QSize screen) : x_(true, screen) {}

// The program ends before its X server does.
ProgramOnScreen::~ProgramOnScreen() { program_.reset(); }

void ProgramOnScreen::Start(const std::map<std::string, std::string>& extra, const std::function<void()>& beforeStart) {
  auto environment = x_.Environment();
  // merge adds only names that are not there yet, while the loop below overwrites, so a
  // PULSE_SERVER in extra replaces the dead socket.
  environment.merge(NoSoundServer(app_));
  for (const auto& [name, value] : extra) environment[name] = value;
  program_ = std::make_unique<Process>(std::vector<std::string>{app_.Executable().string()}, environment, "", "/",
                                       beforeStart);
}

bool ProgramOnScreen::StartAndShow(const std::map<std::string, std::string>& extra) {
  Start(extra);
  return WaitForMainWindow();
}

bool ProgramOnScreen::WaitForMainWindow(std::chrono::milliseconds timeout) {
  const auto window = WaitForWindow(x_, kMainWindowName, timeout);
  if (!window) return false;
  mainWindow_ = *window;
  // When the client area cannot be read, the former place stays, which is kWindowPlace at first.
  if (const auto area = x_.ClientArea(mainWindow_)) clientPlace_ = area->topLeft();
  // The window is shown active, with the keyboard focus on its button.
  return Eventually(
      [&] {
        return x_.Tool({"xdotool", "getactivewindow"}).value_or("") == mainWindow_ + "\n";
      },
      timeout, std::chrono::milliseconds(50));
}

QImage ProgramOnScreen::Stage(int scale) const { return x_.Grab(QRect(clientPlace_, QSize(250, 200) * scale)); }

bool ProgramOnScreen::Press(const std::string& key, int times, int delayMs) {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", std::to_string(delayMs)};
  for (int i = 0; i < times; ++i) argv.push_back(key);
  // The time allowed grows with the work: 15 presses at 20 ms add 450 ms to the 15 seconds.
  const auto timeout = std::chrono::seconds(15) + std::chrono::milliseconds(times * (delayMs + 10));
  return x_.Tool(argv, timeout).has_value();
}

bool ProgramOnScreen::Click(QPoint inClientArea) {
  const QPoint at = clientPlace_ + inClientArea;
  return x_.Tool({"xdotool", "mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}).has_value();
}

bool ProgramOnScreen::DismissBox(std::chrono::milliseconds timeout) {
  std::string box;
  const bool focused = Eventually(
      [&] {
        const auto focus = x_.Tool({"xdotool", "getwindowfocus"}).value_or("");
        for (const std::string& window : VisibleWindows(x_, kBoxName)) {
          if (focus == window + "\n") box = window;
        }
        return !box.empty();
      },
      timeout, std::chrono::milliseconds(50));
  if (!focused || !Press("Return")) return false;
  // Only the id of the box that got the key has to vanish, so another box with the same title does
  // not make this fail.
  return Eventually(
      [&] {
        const auto boxes = VisibleWindows(x_, kBoxName);
        return std::find(boxes.begin(), boxes.end(), box) == boxes.end();
      },
      timeout, std::chrono::milliseconds(50));
}

}  // namespace powapon::testing
