#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "support/process.h"
#include "support/x_session.h"
#include "test_app_folder.h"

namespace powapon::testing {

// Window names as xdotool patterns: the main window by its caption, a message box by the
// application title.
inline const std::string kMainWindowName = "^ヌカペム ver1\\.0";
inline const std::string kBoxName = "^ぽわぽん$";
// Where the layout puts the window on the screen; the client area lies inside the frame from there.
inline constexpr QPoint kWindowPlace{277, 128};

// The environment that keeps a program started from the app folder off every sound server.
std::map<std::string, std::string> NoSoundServer(const TestAppFolder& app);

// The built program started from a test app folder on a screen of its own under openbox.
class ProgramOnScreen {
 public:
  explicit ProgramOnScreen(QSize screen = {1024, 768});
  ~ProgramOnScreen();

  XSession& X() { return x_; }
  const TestAppFolder& App() const { return app_; }
  Process& Program() { return *program_; }

  // Starts the program with extra environment. It runs in "/", so only its own folder can serve it.
  // It reaches no sound server unless extra names one (PULSE_SERVER). beforeStart: see Process.
  void Start(const std::map<std::string, std::string>& extra = {}, const std::function<void()>& beforeStart = {});
  // Starts the program and waits for its window; false when none appeared.
  bool StartAndShow(const std::map<std::string, std::string>& extra = {});
  // Waits for the main window to be shown and active; false when it was not within the timeout.
  bool WaitForMainWindow(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  const std::string& MainWindow() const { return mainWindow_; }
  QPoint ClientPlace() const { return clientPlace_; }

  // The stage as the screen shows it now: the top left 250x200 of the client area, times scale.
  QImage Stage(int scale = 1) const;

  // Real key presses (through XTEST, to the window that has the keyboard focus).
  bool Press(const std::string& key, int times = 1, int delayMs = 20);
  // A left click at a point of the client area.
  bool Click(QPoint inClientArea);
  // Presses Return on a message box once the box has the keyboard focus (a key sent before the
  // window manager has focused it would go to the window below), then waits until it is gone.
  bool DismissBox(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  XSession x_;
  TestAppFolder app_;
  std::unique_ptr<Process> program_;
  std::string mainWindow_;
  QPoint clientPlace_ = kWindowPlace;
};

// The stage's button and a point on the stage, in the client area.
inline constexpr QPoint kOnButton{125, 218};
inline constexpr QPoint kOnStage{60, 60};

}  // namespace powapon::testing
