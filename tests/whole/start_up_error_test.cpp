/*
 * Spoils one file of a fresh app folder, starts the program and follows it from the error report
 * to the title loop. Each row of the table pairs the damage with the exact report text and the
 * title pictures that may still appear. The steps depend on their order: the damage comes before
 * the start, and the main window is awaited only after the report is dismissed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "accessibility.h"
#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

struct StartUpError {
  const char* name;
  std::function<void(const TestAppFolder&)> spoil;
  // Compared whole with the text of the box, so the half-width letters and the full stop count.
  std::string report;
  std::set<std::string> titlesAfter;  // the title pictures that were loaded before the error
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const StartUpError& p, std::ostream* out) { *out << p.name; }

class StartUpErrors : public ::testing::TestWithParam<StartUpError> {};

// A failure while the window is built is reported before the window is shown; once the report is
// dismissed the window opens, and the title loop runs with what was loaded.
TEST_P(StartUpErrors, AreReportedBeforeTheWindowOpens) {
  const StartUpError& error = GetParam();
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  error.spoil(program.App());
  program.Start(accessibility.Environment());

  ASSERT_TRUE(WaitForWindow(program.X(), kBoxName, 30s)) << "no error report";
  std::vector<AccessibilityBus::Box> boxes;
  // The box's window can be up before the accessibility bus lists it, hence the second wait. The
  // assignment keeps the last answer for the checks below.
  EXPECT_TRUE(Eventually([&] { return !(boxes = accessibility.MessageBoxes()).empty(); }, 10s));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ぽわぽん");
  EXPECT_EQ(boxes[0].text, error.report);
  EXPECT_TRUE(Throughout([&] { return VisibleWindows(program.X(), kMainWindowName).empty(); }, 1s))
      << "the window opened before the report was closed";

  ASSERT_TRUE(program.DismissBox());
  ASSERT_TRUE(program.WaitForMainWindow()) << "no window after the report";
  EXPECT_TRUE(VisibleWindows(program.X(), kBoxName).empty());
  std::set<std::string> titles;
  bool white = false;
  // The predicate never holds, so this grabs for the full 3 s and the sightings are dropped; the
  // work is done in the look callback. At about 300 ms a picture, that covers two rounds of the
  // four titles.
  WatchStage(
      program, 3s, [](const auto&) { return false; },
      [&](const QImage& stage) {
        // Every colour of the stage is gathered, not just a picture that fills it. White belongs
        // to no picture, so it sets the flag and adds no name.
        for (TColor c : ColoursIn(stage, QRect(0, 0, 250, 200))) {
          white = white || c == clWhite;
          if (const std::string picture = TestAppFolder::PictureOf(c); !picture.empty()) titles.insert(picture);
        }
      });
  // Equality works both ways: a missing title fails, and so does one that should not have been
  // loaded.
  EXPECT_EQ(titles, error.titlesAfter);
  EXPECT_TRUE(white) << "the empty slots did not show";
  EXPECT_TRUE(program.Program().Running());
}

INSTANTIATE_TEST_SUITE_P(Reports, StartUpErrors,
                         ::testing::Values(StartUpError{"MissingProfile",
                                                        [](const TestAppFolder& app) {
                                                          std::filesystem::remove(app.Profile());
                                                        },
                                                        "ﾌｧｲﾙが見つかりません.",
                                                        {}},
                                           StartUpError{"BrokenTitlePicture",
                                                        [](const TestAppFolder& app) {
                                                          // Opening the stream truncates the good bitmap,
                                                          // leaving only these 17 bytes. t4 is intact but
                                                          // still not expected, as nothing after the failing
                                                          // t3 is loaded.
                                                          std::ofstream(app.Picture("t3"), std::ios::binary)
                                                              << "this is no bitmap";
                                                        },
                                                        "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.",
                                                        {"t1", "t2"}}),
                         [](const ::testing::TestParamInfo<StartUpError>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace powapon::testing
