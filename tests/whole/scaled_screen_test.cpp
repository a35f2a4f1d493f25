#include <gtest/gtest.h>

#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kScale = 2;

// A title picture of single-pixel checks in its own colour and a second one, so that any
// smoothing of the magnified stage would show as mixed colours where checks meet.
Bitmap Checks(TColor one, TColor other) {
  Bitmap pixels(50, 40, one);
  for (int y = 0; y < 40; ++y)
    for (int x = (y + 1) % 2; x < 50; x += 2) pixels.Row(y)[x] = other;
  return pixels;
}

// True when every 2x2 block of device pixels, counted from the stage's corner, is one colour.
bool WholeBlocks(const QImage& stage) {
  for (int y = 0; y < stage.height(); y += kScale)
    for (int x = 0; x < stage.width(); x += kScale)
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx)
          if (PixelAt(stage, x + dx, y + dy) != PixelAt(stage, x, y)) return false;
  return true;
}

// On a screen scaled by 2 the window keeps its layout at twice the size, and the stage's pixels
// are repeated as 2x2 blocks, never smoothed.
TEST(ScaledScreen, TheStageShowsCrispDoubledPixelsInTheDoubledLayout) {
  ProgramOnScreen program(QSize(1600, 1200));
  const TColor other = TestAppFolder::ColourOf("ed1");
  std::set<TColor> pictureColours = {other};
  for (const char* title : {"t1", "t2", "t3", "t4"}) {
    program.App().WritePicture(title, Checks(TestAppFolder::ColourOf(title), other));
    pictureColours.insert(TestAppFolder::ColourOf(title));
  }
  ASSERT_TRUE(program.StartAndShow({{"QT_SCALE_FACTOR", "2"}})) << "no window appeared";
  const auto client = program.X().ClientArea(program.MainWindow());
  ASSERT_TRUE(client);
  EXPECT_EQ(client->size(), QSize(251, 239) * kScale);
  EXPECT_EQ(program.X().Frame(program.MainWindow())->topLeft(), QPoint(277, 128) * kScale);

  const QRect stageArea(0, 0, 250 * kScale, 200 * kScale);
  int frames = 0;
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    const QImage window = program.X().Grab(*client);
    const QImage stage = window.copy(stageArea);
    const auto colours = ColoursIn(stage, stage.rect());
    if (!colours.count(other)) continue;  // no title frame drawn yet
    ++frames;
    for (TColor c : colours) ASSERT_TRUE(pictureColours.count(c)) << "a colour of no picture: " << std::hex << c;
    ASSERT_TRUE(WholeBlocks(stage)) << "smoothed or misplaced pixels";
    // Outside the stage no picture colour shows: the stage takes its 500x400 and no more.
    for (TColor c : ColoursIn(window, QRect(0, stageArea.height(), window.width(), window.height())))
      ASSERT_FALSE(pictureColours.count(c)) << "picture colours below the stage";
    for (TColor c : ColoursIn(window, QRect(stageArea.width(), 0, window.width(), stageArea.height())))
      ASSERT_FALSE(pictureColours.count(c)) << "picture colours right of the stage";
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_GE(frames, 5) << "too few title frames seen";
}

}  // namespace
}  // namespace powapon::testing
