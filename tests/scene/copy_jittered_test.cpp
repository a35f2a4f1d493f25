/*
 * Checks how a slot's picture is stretched over the stage with each edge pushed outward by 0 to 6
 * pixels. ScriptedRandom hands CopyJittered its values in a set order and records the limits asked
 * for. The jittered results are compared with a CopyRect to a written-out rectangle, so those
 * tests rely on CopyRect being right.
 */
#include "scene/copy_jittered.h"

#include <gtest/gtest.h>

#include "scene/copy_rect.h"
#include "support/scripted_random.h"

namespace powapon::testing {
namespace {

// A slot picture in which every pixel has its own colour, so a wrong mapping shows.
Bitmap Numbered(int width, int height) {
  Bitmap b(width, height, clWhite);
  // At 50x40 the products reach 245 and 234, so they fit a byte and stay distinct. The constant 77
  // keeps every pixel different from black and white.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.Row(y)[x] = Rgb(x * 5, y * 6, 77);
  return b;
}

class CopyJitteredTest : public ::testing::Test {
 protected:
  CopyJitteredTest() { slot.SetPicture(Numbered(50, 40)); }
  TImage stage{250, 200};
  TImage slot{49, 33};
};

TEST_F(CopyJitteredTest, NoJitterIsAnExactFivefoldEnlargement) {
  ScriptedRandom random({0, 0, 0, 0});
  CopyJittered(stage, slot, random);
  const Bitmap& out = *stage.Picture();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 250; ++x) ASSERT_EQ(out.At(x, y), slot.Picture()->At(x / 5, y / 5)) << x << "," << y;
}

TEST_F(CopyJitteredTest, FullJitterSpansMinusSixToTwoHundredFiftySix) {
  ScriptedRandom random({6, 6, 6, 6});
  CopyJittered(stage, slot, random);
  Bitmap expected(250, 200, clWhite);
  // The destination is 262 wide for 50 columns. Stage column 0 lies 6 pixels in, and 6 * 50 / 262
  // gives 1, so source column 0 falls off the left edge.
  CopyRect(expected, {-6, -6, 256, 206}, *slot.Picture(), {0, 0, 50, 40});
  EXPECT_EQ(stage.Picture()->Pixels, expected.Pixels);
  EXPECT_EQ(random.asked, (std::vector<int>{7, 7, 7, 7}));
}

// The four values are drawn as d, b, a, c and give the destination (-a, -b, 250 + c, 200 + d).
TEST_F(CopyJitteredTest, DrawsTheJitterInTheOrderDBAC) {
  // Four different values, so that any exchange shows: d = 1, b = 2, a = 3, c = 4.
  ScriptedRandom random({1, 2, 3, 4});
  CopyJittered(stage, slot, random);
  Bitmap expected(250, 200, clWhite);
  CopyRect(expected, {-3, -2, 254, 201}, *slot.Picture(), {0, 0, 50, 40});
  EXPECT_EQ(stage.Picture()->Pixels, expected.Pixels);
}

TEST_F(CopyJitteredTest, CoversTheWholeStageWhateverItHeldBefore) {
  // Gives the destination (-6, 0, 250, 206): jitter only moves edges outward, so no black may
  // remain.
  ScriptedRandom random({6, 0, 6, 0});
  stage.SetPicture(Bitmap(250, 200, clBlack));
  CopyJittered(stage, slot, random);
  for (TColor pixel : stage.Picture()->Pixels) ASSERT_NE(pixel, clBlack);
}

TEST(CopyJitteredEmptySlot, AnEmptySlotGetsAWhiteBitmapOfItsOwnSize) {
  TImage stage{250, 200};
  TImage slot{49, 33};
  ScriptedRandom random({0, 0, 0, 0});
  stage.SetPicture(Bitmap(250, 200, clBlack));
  CopyJittered(stage, slot, random);
  ASSERT_TRUE(slot.HasPicture());
  EXPECT_EQ(slot.Picture()->Width, 49);
  EXPECT_EQ(slot.Picture()->Height, 33);
  for (TColor pixel : stage.Picture()->Pixels) ASSERT_EQ(pixel, clWhite);
}

TEST(StageCanvas, TheStageGetsAWhiteBitmapAtItsFirstDrawingAndKeepsIt) {
  TImage stage{250, 200};
  EXPECT_FALSE(stage.HasPicture());
  stage.Canvas();
  const Bitmap* bitmap = stage.Picture();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->Width, 250);
  EXPECT_EQ(bitmap->Height, 200);
  for (TColor pixel : bitmap->Pixels) ASSERT_EQ(pixel, clWhite);
  stage.Canvas().CopyRect({0, 0, 250, 200}, stage.Canvas(), {0, 0, 125, 100});
  // Compares addresses, not contents: even a copy onto itself must draw into the existing bitmap,
  // not replace it.
  EXPECT_EQ(stage.Picture(), bitmap);
}

}  // namespace
}  // namespace powapon::testing
