#include "scene/frame_table.h"
#include "scene_fixture.h"

namespace powapon::testing {
namespace {

struct SlotsCase {
  int first, last, slots;
};

TEST(FrameTable, SlotsTakingTurnsFollowTheStorysRanges) {
  const SlotsCase cases[] = {
      {0, 0, 0},   {1, 9, 2},   {10, 19, 3},  {20, 24, 2},   {25, 34, 3},
      {35, 44, 2}, {45, 54, 3}, {55, 199, 2}, {200, 400, 0},
  };
  for (const SlotsCase& c : cases) {
    for (int step = c.first; step <= c.last; ++step) EXPECT_EQ(SlotsTakingTurns(step), c.slots) << "step " << step;
  }
}

class FrameAnimator : public SceneTest {
 protected:
  FrameAnimator() {
    scene.bak1.SetPicture(Bitmap(50, 40, Rgb(200, 0, 0)));
    scene.bak2.SetPicture(Bitmap(50, 40, Rgb(0, 200, 0)));
    scene.bak3.SetPicture(Bitmap(50, 40, Rgb(0, 0, 200)));
  }
  // Which slot the stage shows, by its middle pixel: 1 to 3, or 0 for none of them.
  int SlotShown() {
    const TColor middle = scene.cg.CanvasBitmap().At(125, 100);
    const TImage* slots[] = {&scene.bak1, &scene.bak2, &scene.bak3};
    for (int i = 0; i < 3; ++i) {
      if (middle == SlotColour(*slots[i])) return i + 1;
    }
    return 0;
  }
};

struct WrapCase {
  int step;
  int shown[4];  // for FrameTick 98, 99, 0, 1
};

// 100 ticks do not divide by three, so the three-slot cycle breaks once at the wrap; two slots
// keep alternating through it.
TEST_F(FrameAnimator, SlotSequenceAcrossTheReturnOfFrameTick) {
  const WrapCase cases[] = {{10, {3, 1, 1, 2}}, {1, {1, 2, 1, 2}}};
  for (const WrapCase& c : cases) {
    scene.StepCount = c.step;
    scene.FrameTick = 97;
    const int ticks[] = {98, 99, 0, 1};
    for (int i = 0; i < 4; ++i) {
      scene.Timer1Timer();
      EXPECT_EQ(scene.FrameTick, ticks[i]);
      EXPECT_EQ(SlotShown(), c.shown[i]) << "step " << c.step << ", FrameTick " << ticks[i];
    }
  }
}

TEST_F(FrameAnimator, EachFrameCopiesOneSlotWithFourJitterDraws) {
  scene.StepCount = 25;
  const int& changes = CountStageChanges();
  scene.Timer1Timer();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(random.asked, (std::vector<int>{7, 7, 7, 7}));
}

// Before the first press the stage belongs to the title loop, and from step 200 on it keeps its
// last frame: the tick only counts.
TEST_F(FrameAnimator, StepsWithoutFramesOnlyAdvanceFrameTick) {
  for (int step : {0, 200, 5000}) {
    scene.StepCount = step;
    scene.FrameTick = 99;
    const int& changes = CountStageChanges();
    scene.Timer1Timer();
    EXPECT_EQ(scene.FrameTick, 0) << "step " << step;
    EXPECT_EQ(changes, 0) << "step " << step;
    EXPECT_TRUE(random.asked.empty()) << "step " << step;
    EXPECT_FALSE(scene.cg.HasPicture()) << "step " << step;
  }
}

}  // namespace
}  // namespace powapon::testing
