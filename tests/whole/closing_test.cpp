/*
 * Closes the running program by key or by a window manager's request and checks the order of what
 * follows: one box, then the save, then the exit. The profile's file time is the evidence for the
 * save: it is set far back before the start, must stay so while the box is open and must differ
 * after the exit. The box's words are read over the accessibility bus, whose environment the
 * program has to be started with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "accessibility.h"
#include "stage_watch.h"
#include "support/eventually.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The test accepts any one of these, as it does not fix which one a close brings up.
const std::vector<std::string> kClosingMessages = {
    "にゃむらすらからからっっやーりーたーい!!",
    "ぴしっぴしっ",
    "ピンクと青、にゃにんむんにむにららら!!",
    "痛いのなおさなきゃだめだよ!!",
    "ヌカペム大ブーム!!",
    "チム、チム!",
};

struct CloseRequest {
  const char* name;
  std::function<bool(ProgramOnScreen&)> close;
};

void PrintTo(const CloseRequest& p, std::ostream* out) { *out << p.name; }

class Closing : public ::testing::TestWithParam<CloseRequest> {};

// The window manager's close shows one closing message over the still open window; only when it
// has been dismissed is the profile written back, unchanged, and the program ends with code 0.
TEST_P(Closing, OneMessageThenTheSaveThenExitCode0) {
  // Declared before the program and so destroyed after it: the bus outlives its client.
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  const fs::path profile = program.App().Profile();
  // A time long past on the profile tells whether the program has written it.
  const auto longAgo = fs::last_write_time(profile) - 24h * 400;
  fs::last_write_time(profile, longAgo);
  ASSERT_TRUE(program.StartAndShow(accessibility.Environment())) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  ASSERT_TRUE(GetParam().close(program));
  ASSERT_TRUE(WaitForWindow(program.X(), kBoxName)) << "no closing message";
  std::vector<AccessibilityBus::Box> boxes;
  // The window may be on screen before its texts can be read from the bus, hence the polling. The
  // assignment keeps the last answer for the checks below.
  EXPECT_TRUE(Eventually([&] { return !(boxes = accessibility.MessageBoxes()).empty(); }, 10s));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ぽわぽん");
  EXPECT_NE(std::find(kClosingMessages.begin(), kClosingMessages.end(), boxes[0].text), kClosingMessages.end())
      << boxes[0].text;
  EXPECT_TRUE(Throughout(
      [&] {
        return VisibleWindows(program.X(), kBoxName).size() == 1 &&
               VisibleWindows(program.X(), kMainWindowName).size() == 1 && fs::last_write_time(profile) == longAgo &&
               program.Program().Running();
      },
      1500ms))
      << "while the message is open: one box over the window, nothing written";

  ASSERT_TRUE(program.DismissBox());
  // The profile is read only after the process has ended, so a save still under way cannot be
  // mistaken for the result.
  EXPECT_EQ(program.Program().Wait(20s), 0);
  EXPECT_EQ(ReadBytes(profile), TestAppFolder::ProfileBytes());
  // The bytes are the same before and after, so only the time can show that a save took place.
  EXPECT_NE(fs::last_write_time(profile), longAgo) << "the profile was not written";
}

INSTANTIATE_TEST_SUITE_P(WindowManager, Closing,
                         ::testing::Values(CloseRequest{"AltF4", [](ProgramOnScreen& p) { return p.Press("alt+F4"); }},
                                           CloseRequest{"Taskbar",
                                                        [](ProgramOnScreen& p) {
                                                          p.X().RequestClose(p.MainWindow());
                                                          return true;
                                                        }}),
                         [](const ::testing::TestParamInfo<CloseRequest>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace powapon::testing
