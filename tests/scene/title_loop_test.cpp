/*
 * Runs the title animation through Timer3Timer, which shows the four title slots in turn, and
 * tells them apart by the colour in the middle of the stage. The slots are filled directly with
 * solid colours, so no picture file is needed. The random source answers 0 by default, which keeps
 * each frame's jitter fixed.
 */
#include <gtest/gtest.h>

#include "scene/scene.h"
#include "support/fake_bitmap_decoder.h"
#include "support/scene_fakes.h"
#include "support/scripted_random.h"

namespace powapon::testing {
namespace {

constexpr TColor kTitle[] = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(0, 0, 200), Rgb(200, 200, 0)};

class TitleLoopTest : public ::testing::Test {
 protected:
  TitleLoopTest() : scene("/nowhere/", random, text, decoder) {
    random.SetDefault(0);
    TImage* titleSlots[] = {&scene.bak1, &scene.bak2, &scene.bak3, &scene.bak4};
    for (int i = 0; i < 4; ++i) titleSlots[i]->SetPicture(Bitmap(50, 40, kTitle[i]));
  }
  // The title picture on the stage: 1 to 4 for t1 to t4, 0 for anything else.
  int Shown() {
    for (int i = 0; i < 4; ++i)
      if (scene.cg.Picture()->At(125, 100) == kTitle[i]) return i + 1;
    return 0;
  }

  ScriptedRandom random;
  FakeTextEngine text;
  FakeBitmapDecoder decoder;
  Scene scene;
};

// The first tick brings TitleTick to 1, not 0, so the cycle opens with bak2.
TEST_F(TitleLoopTest, TheFirstTicksShowBak2Bak3Bak4Bak1) {
  std::vector<int> shown;
  for (int tick = 0; tick < 5; ++tick) {
    scene.Timer3Timer();
    shown.push_back(Shown());
  }
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 1, 2}));
}

// TitleTick returns to 0 after 99. As 100 divides by four, the turn goes on unbroken: 99 leaves
// remainder 3 and shows bak4, then 0 shows bak1.
TEST_F(TitleLoopTest, TheCycleRunsOnThroughTheCountersReturnToZero) {
  for (int tick = 1; tick <= 98; ++tick) scene.Timer3Timer();
  std::vector<int> ticks, shown;
  for (int tick = 99; tick <= 102; ++tick) {
    scene.Timer3Timer();
    ticks.push_back(scene.TitleTick);
    shown.push_back(Shown());
  }
  EXPECT_EQ(ticks, (std::vector<int>{99, 0, 1, 2}));
  EXPECT_EQ(shown, (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(TitleLoopTest, EachFrameDrawsFreshJitter) {
  scene.Timer3Timer();
  scene.Timer3Timer();
  // Four draws a frame for two frames. The parentheses make eight sevens; braces would make the
  // list {8, 7}.
  EXPECT_EQ(random.asked, (std::vector<int>(8, 7)));
}

TEST_F(TitleLoopTest, TheStageHasNoBitmapBeforeTheFirstTick) {
  EXPECT_FALSE(scene.cg.HasPicture());
  scene.Timer3Timer();
  EXPECT_TRUE(scene.cg.HasPicture());
}

// Builds its own scene, because the fixture fills all four slots.
TEST(TitleLoopEmptySlot, ASlotWithoutAPictureShowsWhiteInItsTurn) {
  ScriptedRandom random;
  random.SetDefault(0);
  FakeTextEngine text;
  FakeBitmapDecoder decoder;
  Scene scene("/nowhere/", random, text, decoder);
  scene.bak1.SetPicture(Bitmap(50, 40, kTitle[0]));
  scene.Timer3Timer();  // bak2, which has no picture
  EXPECT_EQ(scene.cg.Picture()->At(10, 10), clWhite);
  EXPECT_EQ(scene.cg.Picture()->At(240, 150), clWhite);
}

}  // namespace
}  // namespace powapon::testing
