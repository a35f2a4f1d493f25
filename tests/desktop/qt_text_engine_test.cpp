// The Qt text engine with the shipped font: what a caption looks like on the stage.
#include "desktop/qt_text_engine.h"

#include <gtest/gtest.h>

#include "scene/caption.h"
#include "scene/scene.h"
#include "support/fake_bitmap_decoder.h"
#include "support/scripted_random.h"

namespace powapon::testing {
namespace {

constexpr std::string_view kSpell = "んにゃむらっみなにゃー、しよー!?";

bool IsBlue(TColor c) { return c == Rgb(0, 0, 255); }

// Drawn with the real fonts: gray characters on white cells near the bottom of a blue frame, and
// nothing else of the frame touched.
TEST(CaptionPixels, GrayTextOnWhiteCellsInTheBottomRows) {
  QtTextEngine text;
  ScriptedRandom random;
  FakeBitmapDecoder decoder;
  Scene scene("/nowhere/", random, text, decoder);
  scene.bak1.SetPicture(Bitmap(50, 40, Rgb(0, 0, 255)));
  scene.bak2.SetPicture(Bitmap(50, 40, Rgb(0, 0, 255)));
  scene.StepCount = 5;
  scene.Timer1Timer();  // every random value 0: caption at ((250 - w) / 2 - 3, 180)

  const int w = text.TextWidth(scene.cg.Canvas().Font, kSpell);
  ASSERT_GT(w, 100);
  ASSERT_LT(w, 250);
  const int left = CaptionLeft(w, 0);
  const Bitmap& stage = scene.cg.CanvasBitmap();
  int gray = 0, white = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 250; ++x) {
      const TColor c = stage.At(x, y);
      if (IsBlue(c)) continue;
      ASSERT_TRUE(y >= 180 && x >= left && x < left + w) << "caption pixel outside its place at " << x << "," << y;
      ASSERT_TRUE(c == clGray || c == clWhite) << std::hex << c << " at " << std::dec << x << "," << y;
      (c == clGray ? gray : white)++;
    }
  }
  EXPECT_GT(gray, 100);
  EXPECT_GT(white, gray);
  // The cells are opaque: the caption's first row is white across its whole width.
  for (int x = left; x < left + w; ++x) EXPECT_EQ(stage.At(x, 180), clWhite) << "column " << x;
}

}  // namespace
}  // namespace powapon::testing
