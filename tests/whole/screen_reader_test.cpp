#include <gtest/gtest.h>

#include "accessibility.h"
#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// The names of the objects in the program's windows that have the role; empty when none has.
std::vector<std::string> NamesOf(const std::vector<AccessibilityBus::Object>& objects, const std::string& role) {
  std::vector<std::string> names;
  for (const auto& object : objects)
    if (object.role == role) names.push_back(object.name);
  return names;
}

// What a screen reader finds in the window: the button by its label, and the stage as a picture
// named after the caption on it, or "ステージ" while it shows none. Each new caption is announced
// once, not again with every frame that draws it.
TEST(Accessibility, TheButtonIsNamedByItsLabelAndTheStageByItsCaption) {
  AccessibilityBus accessibility(AccessibilityBus::Listener::ForNames);
  ProgramOnScreen program;
  ASSERT_TRUE(program.StartAndShow(accessibility.Environment())) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  std::vector<AccessibilityBus::Object> objects;
  ASSERT_TRUE(Eventually([&] { return !NamesOf(objects = accessibility.Objects(), "graphic").empty(); }, 10s))
      << "no picture in the window";
  EXPECT_EQ(NamesOf(objects, "push button"), std::vector<std::string>{"なんでもまほう！"});
  EXPECT_EQ(NamesOf(objects, "graphic"), std::vector<std::string>{"ステージ"});

  const auto stageIs = [&](const std::string& name) {
    return Eventually([&] { return NamesOf(accessibility.Objects(), "graphic") == std::vector<std::string>{name}; },
                      10s, 100ms);
  };
  // The presses pass the captions of steps 5 to 9 on the way, so the announcements end in the new one.
  std::vector<std::string> announced;
  const auto lastAnnounced = [&](const std::string& name) {
    return Eventually(
        [&] {
          announced = accessibility.NamesAnnounced();
          return !announced.empty() && announced.back() == name;
        },
        10s);
  };
  ASSERT_TRUE(program.Press("Return", 15));
  EXPECT_TRUE(stageIs("ピンクと青がこーなって")) << "the caption of step 15 is not the stage's name";
  ASSERT_TRUE(lastAnnounced("ピンクと青がこーなって")) << ::testing::PrintToString(announced);
  const std::size_t heard = announced.size();
  const auto frames = WatchStage(program, 10s, [](const auto& seen) { return seen.size() >= 4; });
  ASSERT_GE(frames.size(), 4u) << "the stage stood still";
  EXPECT_EQ(accessibility.NamesAnnounced().size(), heard) << "the frames drawing the same caption announced it again";

  ASSERT_TRUE(program.Press("Return", 5));
  EXPECT_TRUE(stageIs("ステージ")) << "the caption stayed at step 20";
  EXPECT_TRUE(lastAnnounced("ステージ")) << ::testing::PrintToString(announced);
}

}  // namespace
}  // namespace powapon::testing
