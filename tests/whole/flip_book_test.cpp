#include <gtest/gtest.h>

#include <algorithm>

#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// The first step of each story range and the pictures its slots bak1, bak2 (and bak3) hold.
struct StoryRange {
  int firstStep;
  std::vector<std::string> pictures;
};

const std::vector<StoryRange> kRanges = {
    {1, {"1", "2"}},         {10, {"3", "4", "5"}}, {20, {"1", "2"}},  {25, {"6", "7", "8"}}, {35, {"1", "1a"}},
    {45, {"1", "1b", "1c"}}, {55, {"1", "2"}},      {60, {"9", "10"}}, {80, {"ed1", "ed2"}},
};

// Watches one range from its first own picture on: its pictures take turns, in slot order, and no
// other colour shows above the captions.
void ExpectFlipBook(const ProgramOnScreen& program, const StoryRange& range, const std::vector<std::string>& before) {
  std::vector<std::string> own;
  for (const std::string& picture : range.pictures)
    if (std::find(before.begin(), before.end(), picture) == before.end()) own.push_back(picture);
  const auto start = WatchStage(program, 10s, [&](const auto& seen) {
    return !seen.empty() && std::find(own.begin(), own.end(), seen.back().picture) != own.end();
  });
  ASSERT_FALSE(start.empty()) << "the range's pictures did not appear";
  ASSERT_NE(std::find(own.begin(), own.end(), start.back().picture), own.end())
      << "the range's pictures did not appear: " << Joined(Pictures(start));

  std::set<TColor> allowed;
  for (const std::string& picture : range.pictures) allowed.insert(TestAppFolder::ColourOf(picture));
  std::set<TColor> others;
  const std::size_t wanted = 4 * range.pictures.size();
  auto sightings = WatchStage(
      program, 10s, [&](const auto& seen) { return seen.size() >= wanted; },
      [&](const QImage& stage) {
        for (TColor c : ColoursIn(stage, QRect(0, 0, 250, kRowsAboveCaptions)))
          if (!allowed.count(c)) others.insert(c);
      });
  if (sightings.empty() || sightings.front().picture != start.back().picture)
    sightings.insert(sightings.begin(), start.back());
  const std::string shown = Joined(Pictures(sightings));
  EXPECT_TRUE(others.empty()) << others.size() << " colours of no slot, first " << std::hex << *others.begin();

  std::set<std::string> seen;
  int forward = 0, back = 0;
  for (std::size_t i = 0; i < sightings.size(); ++i) {
    seen.insert(sightings[i].picture);
    if (i == 0) continue;
    const int steps = StepsAlong(range.pictures, sightings[i - 1].picture, sightings[i].picture);
    ASSERT_GT(steps, 0) << shown;
    (steps == 1 ? forward : back)++;
  }
  EXPECT_EQ(seen, std::set<std::string>(range.pictures.begin(), range.pictures.end())) << shown;
  // Three slots show bak2, bak3, bak1 in turn; a grab that comes late misses one, which looks
  // like a step back, so a few of those are allowed.
  EXPECT_GE(forward, int(wanted) - 2) << shown;
  EXPECT_LE(back * 3, forward) << shown;
}

TEST(FlipBook, EachRangeShowsItsPicturesInTurnAndStep200StopsTheStage) {
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  int step = 0;
  std::vector<std::string> before = {"t1", "t2", "t3", "t4"};
  for (const StoryRange& range : kRanges) {
    SCOPED_TRACE("step " + std::to_string(range.firstStep));
    ASSERT_TRUE(program.Press("Return", range.firstStep - step));
    step = range.firstStep;
    ExpectFlipBook(program, range, before);
    if (HasFatalFailure()) return;
    before = range.pictures;
  }

  // From step 200 on nothing is drawn: the stage keeps the last frame of step 199.
  ASSERT_TRUE(program.Press("Return", 200 - step));
  const QImage still = StillStage(program, 1500ms, 30s);
  ASSERT_FALSE(still.isNull()) << "the stage never stood still";
  const std::string last = SolidPicture(still, 200);
  EXPECT_TRUE(last == "ed1" || last == "ed2") << "the stage shows " << last;
  EXPECT_TRUE(Throughout([&] { return program.Stage() == still; }, 2s)) << "the stage moved again";
}

}  // namespace
}  // namespace powapon::testing
