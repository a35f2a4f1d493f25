/*
 * Checks which pictures each press of the button loads and at which steps it arms a shake. The
 * expected story is kept in a table of its own, compared first with FindStepRow and IsShakeStep
 * and then with a scene pressed through the whole range. The slots carry over from press to press,
 * so what a slot shows can depend on an earlier row. Further tests change, remove or damage
 * picture files between presses to see when files are read and what a failed load leaves behind.
 */
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "scene/picture_errors.h"
#include "scene/step_table.h"
#include "scene_fixture.h"

namespace powapon::testing {
namespace {

using StepScript = SceneTest;

// The story, written out by hand: a picture swapped or a range moved in the program's table shows
// here, whatever that table says. nullptr: the row leaves bak3 alone.
struct StoryRow {
  int first, last;
  const char* bak1;
  const char* bak2;
  const char* bak3;
};

// The ranges include both ends and follow on without a gap from 1 to 199; step 0 and the steps
// from 200 on have no row.
constexpr StoryRow kStory[] = {
    {1, 9, "/cg/1.bmp", "/cg/2.bmp", nullptr},        {10, 19, "/cg/3.bmp", "/cg/4.bmp", "/cg/5.bmp"},
    {20, 24, "/cg/1.bmp", "/cg/2.bmp", nullptr},      {25, 34, "/cg/6.bmp", "/cg/7.bmp", "/cg/8.bmp"},
    {35, 44, "/cg/1.bmp", "/cg/1a.bmp", nullptr},     {45, 54, "/cg/1.bmp", "/cg/1b.bmp", "/cg/1c.bmp"},
    {55, 59, "/cg/1.bmp", "/cg/2.bmp", nullptr},      {60, 79, "/cg/9.bmp", "/cg/10.bmp", nullptr},
    {80, 199, "/cg/ed1.bmp", "/cg/ed2.bmp", nullptr},
};

const StoryRow* StoryRowOf(int step) {
  for (const StoryRow& row : kStory)
    if (step >= row.first && step <= row.last) return &row;
  return nullptr;
}

TEST(StepTable, EveryStepHasThePicturesOfItsRow) {
  // Starts below the first row and runs past the last, so that steps without a row are checked as
  // well.
  for (int step = -1; step <= 260; ++step) {
    const StoryRow* expected = StoryRowOf(step);
    const StepRow* row = FindStepRow(step);
    if (!expected) {
      EXPECT_EQ(row, nullptr) << "step " << step;
      continue;
    }
    ASSERT_NE(row, nullptr) << "step " << step;
    EXPECT_EQ(row->bak1, expected->bak1) << "step " << step;
    EXPECT_EQ(row->bak2, expected->bak2) << "step " << step;
    // A row that leaves bak3 alone is marked by kNotLoaded in the program's table and by nullptr
    // in this one.
    EXPECT_EQ(row->bak3, expected->bak3 ? std::string_view(expected->bak3) : kNotLoaded) << "step " << step;
  }
  EXPECT_EQ(FindStepRow(100000), nullptr);
}

TEST(StepTable, TheStageShakesAtTheFirstStepOfEachRangeOnly) {
  const std::set<int> shakes = {1, 10, 20, 25, 35, 45, 55, 60, 80};
  for (int step = -1; step <= 260; ++step) EXPECT_EQ(IsShakeStep(step), shakes.contains(step)) << "step " << step;
}

// Presses through the whole story, starting every press with a shake in the middle of its run.
TEST_F(StepScript, WholeStoryLoadsEachRowAndArmsNineShakes) {
  std::vector<int> armedAt;
  for (int press = 1; press <= 260; ++press) {
    // Taken before the press, because a row without a bak3 picture must leave this colour in
    // place.
    const TColor bak3Before = SlotColour(scene.bak3);
    // A running shake stands at 4, so a 1 after the press can only mean that this press armed it
    // anew.
    scene.ShakeTick = 4;
    scene.BitBtn1Click();
    ASSERT_EQ(scene.StepCount, press);
    if (scene.ShakeTick == 1) armedAt.push_back(press);
    if (const StoryRow* row = StoryRowOf(press)) {
      EXPECT_EQ(SlotColour(scene.bak1), PictureColour(row->bak1)) << "step " << press;
      EXPECT_EQ(SlotColour(scene.bak2), PictureColour(row->bak2)) << "step " << press;
      EXPECT_EQ(SlotColour(scene.bak3), row->bak3 ? PictureColour(row->bak3) : bak3Before) << "step " << press;
    }
    EXPECT_EQ(SlotColour(scene.bak4), PictureColour("/cg/t4.bmp")) << "step " << press;
  }
  EXPECT_EQ(armedAt, (std::vector<int>{1, 10, 20, 25, 35, 45, 55, 60, 80}));
}

struct PressCase {
  int step;
  std::string_view bak1, bak2, bak3;
};

TEST_F(StepScript, PressesLoadTheirStepsPictures) {
  const PressCase cases[] = {
      {1, "/cg/1.bmp", "/cg/2.bmp", "/cg/t3.bmp"},  // bak3 keeps its title picture
      {10, "/cg/3.bmp", "/cg/4.bmp", "/cg/5.bmp"},       {20, "/cg/1.bmp", "/cg/2.bmp", "/cg/5.bmp"},
      {45, "/cg/1.bmp", "/cg/1b.bmp", "/cg/1c.bmp"},     {60, "/cg/9.bmp", "/cg/10.bmp", "/cg/1c.bmp"},
      {199, "/cg/ed1.bmp", "/cg/ed2.bmp", "/cg/1c.bmp"},
  };
  for (const PressCase& c : cases) {
    Press(c.step - scene.StepCount);
    EXPECT_EQ(SlotColour(scene.bak1), PictureColour(c.bak1)) << "step " << c.step;
    EXPECT_EQ(SlotColour(scene.bak2), PictureColour(c.bak2)) << "step " << c.step;
    EXPECT_EQ(SlotColour(scene.bak3), PictureColour(c.bak3)) << "step " << c.step;
  }
}

TEST_F(StepScript, PressesFrom200OnOnlyCount) {
  Press(199);
  const TColor bak1 = SlotColour(scene.bak1), bak2 = SlotColour(scene.bak2), bak3 = SlotColour(scene.bak3);
  // Any picture read now would fail the press.
  std::filesystem::remove_all(folder.Path() / "cg");
  scene.ShakeTick = 0;
  for (int step = 200; step <= 300; ++step) {
    ASSERT_NO_THROW(scene.BitBtn1Click()) << "step " << step;
    EXPECT_EQ(scene.StepCount, step);
  }
  EXPECT_EQ(scene.ShakeTick, 0);
  EXPECT_EQ(SlotColour(scene.bak1), bak1);
  EXPECT_EQ(SlotColour(scene.bak2), bak2);
  EXPECT_EQ(SlotColour(scene.bak3), bak3);
}

// Step 3 belongs to the same row as step 2, yet the press must pick up the rewritten 1.bmp.
TEST_F(StepScript, EveryPressReadsItsPicturesAgain) {
  Press(2);
  WritePicture("/cg/1.bmp", clBlack);
  Press(1);
  EXPECT_EQ(SlotColour(scene.bak1), clBlack);
  EXPECT_EQ(SlotColour(scene.bak2), PictureColour("/cg/2.bmp"));
}

struct FailedLoadCase {
  const char* name;
  int step;
  std::string_view broken;
  bool missing;  // otherwise present but not a bitmap
  // What the slots show after the failed press, a mix of new and old pictures.
  std::string_view bak1, bak2, bak3;
};

void PrintTo(const FailedLoadCase& c, std::ostream* out) { *out << c.name; }

class FailedLoad : public SceneTest, public ::testing::WithParamInterface<FailedLoadCase> {};

// A picture that cannot be loaded ends the press there: slots loaded before it keep their new
// pictures, the rest keep their old ones, and neither that press nor a later one shakes for it.
TEST_P(FailedLoad, EndsThePressWithoutAShake) {
  const FailedLoadCase& c = GetParam();
  // Stops one step short, so that the next press is the first of its row, the one that would
  // shake.
  Press(c.step - 1);
  scene.ShakeTick = 0;
  if (c.missing) {
    RemovePicture(c.broken);
  } else {
    std::ofstream(PathOf(c.broken), std::ios::trunc) << "not a picture";
  }
  // The expected text comes from an exception built here, so the comparison covers the path as the
  // scene joins it.
  const std::string expected = c.missing ? EFOpenError(PathOf(c.broken)).what() : EInvalidGraphic().what();
  try {
    scene.BitBtn1Click();
    ADD_FAILURE() << "the press did not fail";
  } catch (const std::exception& error) {
    EXPECT_EQ(std::string(error.what()), expected);
  }
  // The step is counted although its load failed, so the next press moves on instead of trying
  // this step again.
  EXPECT_EQ(scene.StepCount, c.step);
  EXPECT_EQ(SlotColour(scene.bak1), PictureColour(c.bak1));
  EXPECT_EQ(SlotColour(scene.bak2), PictureColour(c.bak2));
  EXPECT_EQ(SlotColour(scene.bak3), PictureColour(c.bak3));
  EXPECT_EQ(scene.ShakeTick, 0);

  // Mends the file so that the next press, which loads the same row, succeeds; only the first step
  // of a row shakes, so ShakeTick must stay 0.
  WritePicture(c.broken, PictureColour(c.broken));
  Press(1);
  EXPECT_EQ(scene.ShakeTick, 0) << "a later press made up for the lost shake";
}

// With 10.bmp missing at step 60, bak1 already has 9.bmp, bak2 keeps 2.bmp from step 59 and bak3
// keeps 1c.bmp from step 54. With 9.bmp damaged, the press ends before any slot changes.
INSTANTIATE_TEST_SUITE_P(
    StepScript, FailedLoad,
    ::testing::Values(
        FailedLoadCase{"SecondPictureMissingAt60", 60, "/cg/10.bmp", true, "/cg/9.bmp", "/cg/2.bmp", "/cg/1c.bmp"},
        FailedLoadCase{"FirstPictureNoBitmapAt60", 60, "/cg/9.bmp", false, "/cg/1.bmp", "/cg/2.bmp", "/cg/1c.bmp"},
        FailedLoadCase{"ThirdPictureMissingAt10", 10, "/cg/5.bmp", true, "/cg/3.bmp", "/cg/4.bmp", "/cg/t3.bmp"}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace powapon::testing
