#include <gtest/gtest.h>

#include <thread>

#include "x_session.h"

namespace powapon::testing {
namespace {

constexpr int kClientLeft = 277;
constexpr int kClientTop = 128;

// The picture that fills the stage on a screenshot, or "" when the stage is not one solid picture.
std::string StagePicture(const QImage& screen) {
  const TColor colour = PixelAt(screen, kClientLeft + 125, kClientTop + 100);
  for (int y = 0; y < 200; y += 9)
    for (int x = 0; x < 250; x += 7)
      if (PixelAt(screen, kClientLeft + x, kClientTop + y) != colour) return "";
  return TestAppFolder::PictureOf(colour);
}

TEST(TitleScreen, TheStageShowsTheTitlePicturesMagnifiedInTurn) {
  XSession x(false);
  TestAppFolder app;
  Process program({app.Executable().string()}, x.Environment(), "", "/");
  const auto window = WaitForWindow(x, "ヌカペム");
  ASSERT_TRUE(window) << "no window appeared";
  EXPECT_EQ(x.Tool({"xdotool", "getwindowname", *window}).value_or(""), "ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ\n");

  std::vector<std::string> seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() < until) {
    const std::string picture = StagePicture(x.Screenshot());
    if (!picture.empty() && (seen.empty() || seen.back() != picture)) seen.push_back(picture);
  }
  ASSERT_GE(seen.size(), 4u) << "the title loop did not move";
  const std::vector<std::string> order = {"t1", "t2", "t3", "t4"};
  for (std::size_t i = 1; i < seen.size(); ++i) {
    const auto at = std::find(order.begin(), order.end(), seen[i - 1]) - order.begin();
    ASSERT_NE(at, 4) << seen[i - 1] << " is no title picture";
    // Screenshots are slower than the loop at times, so a frame may be missed, never reordered.
    const auto next = std::find(order.begin(), order.end(), seen[i]) - order.begin();
    EXPECT_TRUE(next == (at + 1) % 4 || next == (at + 2) % 4) << seen[i - 1] << " then " << seen[i];
  }
  program.Stop();
}

}  // namespace
}  // namespace powapon::testing
