#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "stage_watch.h"
#include "support/eventually.h"
#include "support/read_bytes.h"
#include "wayland_session.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The program as a Wayland desktop starts it: the platform left to the program, QT_QPA_PLATFORM
// unset (the tests' own environment sets it), and DISPLAY only where the desktop has XWayland.
std::unique_ptr<Process> StartOn(const WaylandSession& desktop, const TestAppFolder& app,
                                 std::map<std::string, std::string> extra, const fs::path& output) {
  std::vector<std::string> argv = {"env", "-u", "QT_QPA_PLATFORM"};
  if (desktop.XDisplay().empty()) argv.insert(argv.end(), {"-u", "DISPLAY"});
  argv.push_back(app.Executable().string());
  extra.merge(desktop.Environment());
  extra.merge(NoSoundServer(app));
  return std::make_unique<Process>(argv, extra, output.string(), "/");
}

// A Wayland desktop with XWayland: the program runs on X, where the position and the frame are
// its own, and its frame's corner lands at (277, 128).
TEST(WaylandDesktop, WithXWaylandTheWindowComesUpOnXAtItsPlace) {
  WaylandSession desktop(true);
  XSession x(desktop.XDisplay());
  TestAppFolder app;
  const auto program = StartOn(desktop, app, {}, app.Path() / "program.out");

  const auto window = WaitForWindow(x, kMainWindowName, 30s);
  ASSERT_TRUE(window) << "no window on X\n" << ReadBytes(app.Path() / "program.out").value_or("");
  // Weston's frame window holds an even shadow around the frame it draws, so the frame's corner
  // lies as far inside the frame window across as down, and above and left of the client area.
  // The frame window is made at (0, 0) and moved to its place a moment later.
  std::optional<QRect> frame, client;
  const auto cornerInside = [&] {
    frame = x.Frame(*window);
    client = x.ClientArea(*window);
    if (!frame || !client) return false;
    const QPoint corner = QPoint(277, 128) - frame->topLeft();
    return corner.x() == corner.y() && corner.x() >= 0 && corner.x() < client->x() - frame->x() &&
           corner.y() < client->y() - frame->y();
  };
  ASSERT_TRUE(Eventually(cornerInside, 5s) || (frame && client)) << "the window is gone\n"
                                                                 << ReadBytes(app.Path() / "program.out").value_or("");
  EXPECT_TRUE(cornerInside()) << "frame window at " << frame->x() << "," << frame->y() << ", client area at "
                              << client->x() << "," << client->y();
  EXPECT_EQ(client->size(), QSize(251, 239));
  EXPECT_TRUE(program->Running());
}

// Where the stage lies in a screenshot: the 250x200 area that one title picture fills, or nothing.
std::optional<std::pair<QRect, std::string>> TitleStage(const QImage& shot) {
  std::set<TColor> titles;
  for (const char* name : {"t1", "t2", "t3", "t4"}) titles.insert(TestAppFolder::ColourOf(name));
  for (int y = 0; y + 200 <= shot.height(); ++y)
    for (int x = 0; x + 250 <= shot.width(); ++x) {
      if (!titles.count(PixelAt(shot, x, y))) continue;
      const QRect stage(x, y, 250, 200);
      const std::string picture = SolidPicture(shot.copy(stage));
      if (picture.empty()) return std::nullopt;
      return std::make_pair(stage, picture);
    }
  return std::nullopt;
}

// A Wayland desktop without X: the program runs on Wayland, asks for its fixed 251x239, names its
// desktop entry and runs the title loop, with no warning and no error report.
TEST(WaylandDesktop, WithoutXTheProgramRunsOnWayland) {
  WaylandSession desktop(false);
  TestAppFolder app;
  const fs::path output = app.Path() / "program.out";
  // The client's side of the protocol goes to the output too.
  const auto program = StartOn(desktop, app, {{"WAYLAND_DEBUG", "1"}}, output);

  const std::regex fixedSize(
      R"(xdg_toplevel@\d+\.set_min_size\(251, 239\)[^]*xdg_toplevel@\d+\.set_max_size\(251, 239\))");
  ASSERT_TRUE(Eventually([&] { return std::regex_search(ReadBytes(output).value_or(""), fixedSize); }, 30s, 100ms))
      << "no window of 251x239 on Wayland\n"
      << ReadBytes(output).value_or("").substr(0, 2000);

  std::set<std::string> titles;
  std::optional<QRect> stage;
  EXPECT_TRUE(Eventually(
      [&] {
        if (const auto seen = TitleStage(desktop.Screenshot())) {
          stage = seen->first;
          titles.insert(seen->second);
        }
        return titles.size() >= 2;
      },
      20s, 100ms))
      << "the title loop did not run: " << titles.size() << " title pictures seen";
  ASSERT_TRUE(stage) << "no stage on the screen";
  const QImage shot = desktop.Screenshot();
  EXPECT_NE(PixelAt(shot, stage->right() + 1, stage->top()), PixelAt(shot, stage->left(), stage->top()))
      << "the stage is wider than 250";
  EXPECT_NE(PixelAt(shot, stage->left(), stage->bottom() + 1), PixelAt(shot, stage->left(), stage->top()))
      << "the stage is taller than 200";

  EXPECT_TRUE(program->Running());
  // Shells find the name and the icon by the desktop entry that the app id names.
  EXPECT_NE(ReadBytes(output).value_or("").find("set_app_id(\"powapon\")"), std::string::npos);
  // Every line the program wrote is the protocol log's, which begins with a time stamp: no
  // warning. An error report would be a second window, titled "ぽわぽん".
  std::istringstream lines(ReadBytes(output).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.empty() || line[0] == '[') << line;
    EXPECT_EQ(line.find("set_title(\"ぽわぽん\")"), std::string::npos) << "an error report: " << line;
  }
}

}  // namespace
}  // namespace powapon::testing
