#include <gtest/gtest.h>

#include "program_on_screen.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

class WindowFrame : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.StartAndShow()) << "no window appeared"; }

  std::string Property(const std::string& name) {
    return program.X().Tool({"xprop", "-id", program.MainWindow(), name}).value_or("");
  }

  ProgramOnScreen program;
};

// The title bar shows the caption; taskbars show the application title, by the icon name or by
// the desktop entry that the window class names.
TEST_F(WindowFrame, TheTitleBarShowsTheCaptionAndTaskbarsTheTitle) {
  EXPECT_EQ(Property("_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ\"\n");
  EXPECT_EQ(Property("_NET_WM_ICON_NAME"), "_NET_WM_ICON_NAME(UTF8_STRING) = \"ぽわぽん\"\n");
  EXPECT_EQ(Property("WM_ICON_NAME"), "WM_ICON_NAME(UTF8_STRING) = \"ぽわぽん\"\n");
  EXPECT_EQ(Property("WM_CLASS"), "WM_CLASS(STRING) = \"powapon\", \"powapon\"\n");
}

// The layout's place is the window's own top-left corner, the frame's, whatever frame the window
// manager draws; the client area inside it keeps the layout's size.
TEST_F(WindowFrame, TheFrameLiesWhereTheLayoutPutsIt) {
  const auto frame = program.X().Frame(program.MainWindow());
  const auto client = program.X().ClientArea(program.MainWindow());
  ASSERT_TRUE(frame && client);
  EXPECT_EQ(frame->topLeft(), QPoint(277, 128));
  EXPECT_NE(*frame, *client) << "openbox drew no frame";
  EXPECT_EQ(client->size(), QSize(251, 239));
}

TEST_F(WindowFrame, TheSizeIsFixed) {
  const std::string hints = Property("WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size: 251 by 239"), std::string::npos) << hints;
  EXPECT_NE(hints.find("program specified maximum size: 251 by 239"), std::string::npos) << hints;

  // The window manager offers neither resizing nor maximising, and still closing.
  const std::string actions = Property("_NET_WM_ALLOWED_ACTIONS");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"})
    EXPECT_EQ(actions.find(action), std::string::npos) << actions;

  ASSERT_TRUE(program.X().Tool({"xdotool", "windowsize", program.MainWindow(), "400", "300"}));
  EXPECT_TRUE(Throughout(
      [&] {
        const auto area = program.X().ClientArea(program.MainWindow());
        return area && area->size() == QSize(251, 239);
      },
      1500ms))
      << "the window took another size";
}

}  // namespace
}  // namespace powapon::testing
