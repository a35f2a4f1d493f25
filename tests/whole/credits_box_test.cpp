#include <gtest/gtest.h>

#include "accessibility.h"
#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

const char* const kCredits = "つくった人:ミモルテン／ポコラ\n原案・音楽:ＺＵＲＯＭＩ\n\nBY ホロタ・ザンパ";

// The part of the screen a box covers: its frame reaches a little beyond its client area.
QRect Covered(const QRect& boxClientArea) { return boxClientArea.adjusted(-30, -40, 30, 30); }

// The title pictures seen on the part of the stage that a box leaves uncovered.
std::set<std::string> TitlesBeside(ProgramOnScreen& program, const QRect& box, std::chrono::milliseconds watch) {
  const QRect covered = Covered(box).translated(-program.ClientPlace());
  std::set<std::string> seen;
  const auto until = std::chrono::steady_clock::now() + watch;
  while (std::chrono::steady_clock::now() < until) {
    const QImage stage = program.Stage();
    std::set<TColor> colours;
    for (int y = 0; y < kRowsAboveCaptions; y += 3)
      for (int x = 0; x < 250; x += 3)
        if (!covered.contains(x, y)) colours.insert(PixelAt(stage, x, y));
    if (colours.size() == 1) seen.insert(TestAppFolder::PictureOf(*colours.begin()));
    std::this_thread::sleep_for(20ms);
  }
  return seen;
}

TEST(CreditsBox, AStageClickShowsTheCreditsWhileTheStageMovesOnAndTheButtonWaits) {
  AccessibilityBus accessibility;
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow(accessibility.Environment())) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  ASSERT_TRUE(program.Click(kOnStage));
  const auto box = WaitForWindow(program.X(), kBoxName);
  ASSERT_TRUE(box) << "no box appeared";
  std::vector<AccessibilityBus::Box> boxes;
  EXPECT_TRUE(Eventually([&] { return !(boxes = accessibility.MessageBoxes()).empty(); }, 10s));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "ぽわぽん");
  EXPECT_EQ(boxes[0].text, kCredits);

  // Behind the box the title loop goes on.
  const QRect boxArea = program.X().ClientArea(*box).value_or(QRect());
  const auto behind = TitlesBeside(program, boxArea, 2500ms);
  EXPECT_GE(behind.size(), 3u) << "the stage stood still behind the box";

  // A click on the button does not reach it, and the keyboard stays with the box.
  QPoint onButton = kOnButton;
  while (onButton.x() > 0 && Covered(boxArea).contains(program.ClientPlace() + onButton)) onButton.rx() -= 10;
  ASSERT_FALSE(Covered(boxArea).contains(program.ClientPlace() + onButton)) << "the box hides the button";
  ASSERT_TRUE(program.Click(onButton));
  const auto stillTitles = TitlesBeside(program, boxArea, 1500ms);
  EXPECT_GE(stillTitles.size(), 2u) << "the title loop stopped";
  for (const std::string& picture : stillTitles) EXPECT_TRUE(IsTitlePicture(picture)) << picture << " behind the box";
  EXPECT_EQ(VisibleWindows(program.X(), kBoxName), std::vector<std::string>{*box});
  EXPECT_EQ(program.X().Tool({"xdotool", "getwindowfocus"}).value_or(""), *box + "\n");

  // Enter closes the box; then the button takes presses again.
  ASSERT_TRUE(program.Press("Return"));
  EXPECT_TRUE(Eventually([&] { return VisibleWindows(program.X(), kBoxName).empty(); }, 10s)) << "the box stayed";
  const auto titles = WatchStage(program, 1500ms, [](const auto&) { return false; });
  for (const Sighting& s : titles) EXPECT_TRUE(IsTitlePicture(s.picture)) << "the story began while the box was open";
  ASSERT_TRUE(program.Press("Return"));
  EXPECT_TRUE(Eventually([&] { return SolidPicture(program.Stage()) == "1"; }, 10s)) << "the button took no press";
}

}  // namespace
}  // namespace powapon::testing
