// Timer1 sleeps until the first press and then catches up, on a fake clock: FrameTick, the time of
// its next tick and the frames after it are those of a Timer1 that had ticked every 150 ms all
// along, whose handlers run here beside it as the reference.
#include <gmock/gmock.h>

#include <chrono>

#include "app/unit1_timer1_catch_up.h"
#include "program_fixture.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

struct PressCase {
  const char* moment;
  std::chrono::nanoseconds press;  // since the timers started
};

// Random numbers that differ from draw to draw, the same for the sleeping Timer1 and the reference,
// so that a draw too many or too few on either side shows in the frames.
void CycleRandom(ScriptedRandom& random) { random.SetCycle({3, 1, 4, 1, 5, 9, 2, 6, 5}); }

using Timer1CatchUpTest = ProgramTest;

TEST_F(Timer1CatchUpTest, AtTheFirstPressTimer1StandsWhereTicksAllAlongWouldHaveLeftIt) {
  const PressCase cases[] = {
      {"as the timers start", 0ns},
      {"before the first tick", 100ms},
      {"exactly on the first tick", 150ms},
      {"half a millisecond after a tick", 150500us},
      {"a nanosecond before a tick", 300ms - 1ns},
      {"between ticks", 1234ms},
      {"on the hundredth tick, FrameTick back at 0", 15s},
      {"on the hundred-and-first tick", 15150ms},
      {"after ten hours of ticks", 10h + 75ms},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.moment);
    // The reference: every tick due by the press handled before it, a tick at its very moment too.
    ScriptedRandom referenceRandom;
    CycleRandom(referenceRandom);
    Scene reference(folder.ProgramFolder(), referenceRandom, text, decoder);
    std::chrono::nanoseconds nextTick = kTimer1Interval;
    for (; nextTick <= c.press; nextTick += kTimer1Interval) reference.Timer1Timer();
    reference.BitBtn1Click();

    ScriptedRandom asleepRandom;
    CycleRandom(asleepRandom);
    FakeWindow asleepWindow;
    Unit1 asleep({folder.ProgramFolder(), asleepRandom, boxes, mid_p, text, decoder, asleepWindow});
    asleepWindow.sinceTimersStarted = c.press;
    asleep.BitBtn1Click();

    EXPECT_EQ(asleep.scene.FrameTick, reference.FrameTick);
    ASSERT_EQ(asleepWindow.Timer1Enables.size(), 1u);
    // Qt counts whole milliseconds: the tick comes on its time or less than one later, never early.
    const std::chrono::nanoseconds asleepNextTick = c.press + asleepWindow.Timer1Enables[0];
    EXPECT_GE(asleepNextTick, nextTick);
    EXPECT_LT(asleepNextTick, nextTick + 1ms);

    for (int tick = 1; tick <= 3; ++tick) {
      reference.Timer1Timer();
      asleep.Timer1Timer();
      EXPECT_EQ(asleep.scene.FrameTick, reference.FrameTick) << "tick " << tick;
      ASSERT_TRUE(asleep.scene.cg.HasPicture());
      EXPECT_EQ(asleep.scene.cg.Picture()->Pixels, reference.cg.Picture()->Pixels) << "tick " << tick;
    }
  }
}

// Only the first press wakes Timer1; later presses find it running.
TEST_F(Timer1CatchUpTest, OnlyTheFirstPressWakesTimer1) {
  window.sinceTimersStarted = 1000ms;
  unit1.BitBtn1Click();
  window.sinceTimersStarted = 2000ms;
  unit1.BitBtn1Click();
  EXPECT_THAT(window.Timer1Enables, ElementsAre(50ms));
  EXPECT_EQ(unit1.scene.FrameTick, 6);
}

// The press fails on its first picture and its error report opens; Timer1 is awake by then, so the
// stage animates behind the report as it would have with Timer1 ticking all along.
TEST_F(Timer1CatchUpTest, AFirstPressThatFailsStillWakesTimer1BeforeItsReportOpens) {
  std::filesystem::remove(PathOf("/cg/1.bmp"));
  std::size_t enablesWhileOpen = 0;
  boxes.WhileOpen = [&] { enablesWhileOpen = window.Timer1Enables.size(); };
  window.sinceTimersStarted = 400ms;
  unit1.BitBtn1Click();
  EXPECT_EQ(boxes.ErrorReports().size(), 1u);
  EXPECT_EQ(enablesWhileOpen, 1u);
  EXPECT_EQ(unit1.scene.StepCount, 1);
  EXPECT_EQ(unit1.scene.FrameTick, 2);
}

}  // namespace
}  // namespace powapon::testing
