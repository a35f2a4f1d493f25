#include <gtest/gtest.h>

#include "stage_watch.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

TEST(TitleScreen, TheTitlePicturesTakeTurnsEvery300Milliseconds) {
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";

  const auto sightings = WatchStage(program, 20s, [](const auto& seen) { return seen.size() >= 17; });
  ASSERT_GE(sightings.size(), 9u) << "the title loop did not move: " << Joined(Pictures(sightings));

  // The first tick shows t2. Grabs are slower than the loop at times, so a picture may be missed
  // (one at most), never shown out of turn.
  const std::vector<std::string> order = {"t1", "t2", "t3", "t4"};
  const int first = StepsAlong(order, "t1", sightings.front().picture);
  EXPECT_TRUE(first == 1 || first == 2) << "began with " << sightings.front().picture;
  int ticks = 0;
  for (std::size_t i = 1; i < sightings.size(); ++i) {
    const int steps = StepsAlong(order, sightings[i - 1].picture, sightings[i].picture);
    EXPECT_TRUE(steps == 1 || steps == 2) << sightings[i - 1].picture << " then " << sightings[i].picture;
    ticks += std::max(steps, 0);
  }

  ASSERT_GT(ticks, 0);
  const auto pace =
      std::chrono::duration_cast<std::chrono::milliseconds>(sightings.back().at - sightings.front().at) / ticks;
  RecordProperty("title_picture_ms", int(pace.count()));
  EXPECT_GE(pace, 240ms);
  EXPECT_LE(pace, 420ms);
}

}  // namespace
}  // namespace powapon::testing
