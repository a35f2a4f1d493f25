#include <gtest/gtest.h>

#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// Where the caption's gray letters and white cells lie on a stage, if anywhere.
struct CaptionPixels {
  bool gray = false;
  bool white = false;
  QRect area;  // the smallest rectangle holding them
};

CaptionPixels FindCaption(const QImage& stage) {
  CaptionPixels found;
  for (int y = 0; y < stage.height(); ++y)
    for (int x = 0; x < stage.width(); ++x) {
      const TColor c = PixelAt(stage, x, y);
      if (c != clGray && c != clWhite) continue;
      (c == clGray ? found.gray : found.white) = true;
      found.area |= QRect(x, y, 1, 1);
    }
  return found;
}

TEST(StageCaption, Step5HasOneAndStep4None) {
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  ASSERT_TRUE(program.Press("Return", 4));
  ASSERT_TRUE(Eventually([&] { return SolidPicture(program.Stage()) == "2"; }, 10s));
  EXPECT_TRUE(Throughout([&] { return FindCaption(program.Stage()).area.isEmpty(); }, 2s)) << "a caption at step 4";

  ASSERT_TRUE(program.Press("Return"));
  CaptionPixels caption;
  EXPECT_TRUE(Eventually(
      [&] {
        caption = FindCaption(program.Stage());
        return caption.gray && caption.white;
      },
      10s))
      << "no caption at step 5";
  // Gray letters on white cells along the bottom of the stage, centred give or take the jitter.
  EXPECT_GE(caption.area.top(), 180);
  EXPECT_LE(caption.area.bottom(), 199);
  EXPECT_LE(std::abs(caption.area.left() - (249 - caption.area.right())), 8)
      << caption.area.left() << " to " << caption.area.right();
  EXPECT_TRUE(Throughout(
      [&] {
        const CaptionPixels now = FindCaption(program.Stage());
        return now.gray && now.white;
      },
      1500ms))
      << "a frame of step 5 without its caption";
}

}  // namespace
}  // namespace powapon::testing
