#include <gtest/gtest.h>

#include <random>

#include "scene/copy_rect.h"

namespace powapon::test {
namespace {

Bitmap Noise(std::mt19937& engine) {
  Bitmap bitmap(250, 200, clWhite);
  for (TColor& c : bitmap.Pixels) c = 0xFF000000u | (engine() & 0xFFFFFF);
  return bitmap;
}

// Copying the stage onto itself reads the source as it was before the copy, wherever source and
// destination overlap: the result equals a copy from a separate picture of the same pixels.
TEST(SelfCopy, ReadsTheSourceAsItWasBeforeTheCopy) {
  std::mt19937 engine(1234);
  std::uniform_int_distribution<int> across(-60, 310), down(-60, 260);
  const TRect fixed[][2] = {
      {{0, 0, 250, 200}, {59, 35, 190, 165}},   // middle zoom
      {{0, 0, 250, 200}, {100, 20, 20, 180}},   // mirrored across
      {{0, 0, 250, 200}, {10, 150, 240, 30}},   // mirrored down
      {{0, 0, 250, 200}, {0, 0, 250, 200}},     // onto itself 1:1
      {{10, 10, 240, 190}, {0, 0, 250, 200}},   // shrinking
      {{0, 0, 250, 200}, {-30, -20, 280, 220}}, // reaching past the edges, which read white
  };
  for (int i = 0; i < 300; ++i) {
    TRect D, S;
    if (i < int(std::size(fixed))) {
      D = fixed[i][0];
      S = fixed[i][1];
    } else {
      D = {across(engine), down(engine), across(engine), down(engine)};
      S = {across(engine), down(engine), across(engine), down(engine)};
    }
    Bitmap stage = Noise(engine);
    const Bitmap before = stage;
    Bitmap expected = stage;
    CopyRect(expected, D, before, S);
    CopyRect(stage, D, stage, S);
    ASSERT_TRUE(stage.Pixels == expected.Pixels) << "case " << i << ": D " << D.Left << "," << D.Top << ","
                                                 << D.Right << "," << D.Bottom << " S " << S.Left << "," << S.Top
                                                 << "," << S.Right << "," << S.Bottom;
  }
}

}  // namespace
}  // namespace powapon::test
