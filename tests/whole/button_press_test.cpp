#include <gtest/gtest.h>

#include <functional>

#include "stage_watch.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

struct Press {
  const char* name;
  std::function<bool(ProgramOnScreen&)> press;
};

void PrintTo(const Press& p, std::ostream* out) { *out << p.name; }

class ButtonPress : public ::testing::TestWithParam<Press> {};

// The button has the keyboard focus from the start, so Enter and Space press it as a click does:
// the title loop stops and the story's first two pictures take turns.
TEST_P(ButtonPress, EndsTheTitleLoopAndStartsTheStory) {
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program)) << "no title picture before the press";

  ASSERT_TRUE(GetParam().press(program));
  const auto story =
      WatchStage(program, 10s, [](const auto& seen) { return !seen.empty() && !IsTitlePicture(seen.back().picture); });
  ASSERT_TRUE(!story.empty() && !IsTitlePicture(story.back().picture)) << "the story did not start";

  const auto after = WatchStage(program, 2500ms, [](const auto&) { return false; });
  std::set<std::string> shown;
  for (const Sighting& s : after) shown.insert(s.picture);
  shown.insert(story.back().picture);
  EXPECT_EQ(shown, (std::set<std::string>{"1", "2"})) << Joined(Pictures(after));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ButtonPress,
                         ::testing::Values(Press{"Enter", [](ProgramOnScreen& p) { return p.Press("Return"); }},
                                           Press{"Space", [](ProgramOnScreen& p) { return p.Press("space"); }},
                                           Press{"Click", [](ProgramOnScreen& p) { return p.Click(kOnButton); }}),
                         [](const ::testing::TestParamInfo<Press>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace powapon::testing
