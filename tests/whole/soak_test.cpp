#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "process_footprint.h"
#include "stage_watch.h"
#include "support/eventually.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kPresses = 5000;
constexpr int kWarmUpSteps = 30;
constexpr long kAllowedGrowthKb = 2048;

// The footprint once the program has settled: the median of a few readings a moment apart.
Footprint Settled(pid_t pid) {
  std::vector<Footprint> readings;
  for (int i = 0; i < 5; ++i) {
    if (const auto now = FootprintOf(pid)) readings.push_back(*now);
    std::this_thread::sleep_for(200ms);
  }
  if (readings.empty()) return {};
  std::sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.residentKb < b.residentKb; });
  return readings[readings.size() / 2];
}

// Five thousand presses and minutes of animation: the program keeps running, its resident memory
// grows by less than 2 MB after the warm-up, and it holds the same number of open files at the
// end as after the warm-up (it opens picture files at every press of the story).
TEST(Soak, PressedAndAnimatedForMinutesWithoutGrowing) {
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";
  const pid_t pid = program.Program().pid();
  ASSERT_TRUE(ShowsAPicture(program));

  // Warm-up: the first ranges with their loads, shakes and captions.
  int step = 0;
  for (; step < kWarmUpSteps; ++step) {
    ASSERT_TRUE(program.Press("Return"));
    std::this_thread::sleep_for(250ms);
  }
  std::this_thread::sleep_for(5s);
  const Footprint warm = Settled(pid);
  ASSERT_GT(warm.residentKb, 0) << "the program is gone";

  // The rest of the story, one press a second: about three minutes of animation.
  long peakKb = warm.residentKb;
  for (; step < 199; ++step) {
    ASSERT_TRUE(program.Press("Return"));
    std::this_thread::sleep_for(1s);
    const auto now = FootprintOf(pid);
    ASSERT_TRUE(now) << "the program ended at step " << step + 1;
    peakKb = std::max(peakKb, now->residentKb);
  }
  const auto last = WatchStage(program, 5s, [](const auto& seen) { return seen.size() >= 3; });
  EXPECT_GE(last.size(), 2u) << "step 199 does not animate: " << Joined(Pictures(last));

  // The remaining presses in quick batches.
  while (step < kPresses) {
    const int batch = std::min(100, kPresses - step);
    ASSERT_TRUE(program.Press("Return", batch, 5));
    step += batch;
    const auto now = FootprintOf(pid);
    ASSERT_TRUE(now) << "the program ended by step " << step;
    peakKb = std::max(peakKb, now->residentKb);
  }
  // Past step 200 the stage stands still on the last picture of the story.
  const QImage still = StillStage(program, 1500ms, 60s);
  EXPECT_FALSE(still.isNull()) << "the stage never stood still";
  const std::string lastPicture = SolidPicture(still, 200);
  EXPECT_TRUE(lastPicture == "ed1" || lastPicture == "ed2") << lastPicture;

  std::this_thread::sleep_for(5s);
  const Footprint end = Settled(pid);
  ASSERT_GT(end.residentKb, 0) << "the program is gone";
  std::cout << "resident memory after warm-up " << warm.residentKb << " kB, at the end " << end.residentKb
            << " kB (growth " << end.residentKb - warm.residentKb << " kB, peak " << peakKb << " kB); open files "
            << warm.openFiles << " then " << end.openFiles << "\n";
  RecordProperty("resident_kb_after_warm_up", int(warm.residentKb));
  RecordProperty("resident_kb_at_end", int(end.residentKb));
  RecordProperty("resident_kb_peak", int(peakKb));
  RecordProperty("open_files_after_warm_up", warm.openFiles);
  RecordProperty("open_files_at_end", end.openFiles);
  EXPECT_LT(end.residentKb - warm.residentKb, kAllowedGrowthKb);
  EXPECT_EQ(end.openFiles, warm.openFiles);

  // And it still closes as it should.
  ASSERT_TRUE(program.Press("alt+F4"));
  ASSERT_TRUE(WaitForWindow(program.X(), kBoxName)) << "no closing message";
  ASSERT_TRUE(program.DismissBox());
  EXPECT_EQ(program.Program().Wait(20s), 0);
  EXPECT_EQ(ReadBytes(program.App().Profile()), TestAppFolder::ProfileBytes());
}

}  // namespace
}  // namespace powapon::testing
