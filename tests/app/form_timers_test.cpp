// The window's timers in real time, with the event loop running as in the program. Each test waits
// for what it needs to see, however slowly the machine runs; only the upper bounds are times.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "program_fixture.h"

namespace powapon::testing {
namespace {

// Long enough for any loaded machine; a test that needs it has failed.
constexpr int kPatienceMs = 20000;

// Runs the event loop until the condition holds or the patience is out; true when it held.
template <class Condition>
bool RunUntil(Condition condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < kPatienceMs) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return condition();
}

using FormTimers = ProgramTest;

TEST_F(FormTimers, TimersDrawIntoTheHiddenStageWhileAStartUpReportIsOpen) {
  std::filesystem::remove(PathOf("/cg/t4.bmp"));
  bool ticked = false;
  boxes.WhileOpen = [&] { ticked = RunUntil([&] { return form->scene().TitleTick >= 1; }); };
  TForm1& f = MakeForm();
  f.Create();
  EXPECT_TRUE(ticked);
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.scene().cg.HasPicture());
}

// Three title frames take at least three intervals of 300 ms.
TEST_F(FormTimers, TheTitleLoopRunsEveryThreeHundredMilliseconds) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(RunUntil([&] { return f.scene().TitleTick >= 3; }));
  EXPECT_GE(clock.elapsed(), 3 * 300 - 5);
}

TEST_F(FormTimers, TheStageKeepsAnimatingBehindAnOpenBox) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  bool ticked = false;
  boxes.WhileOpen = [&] {
    const int before = f.scene().TitleTick;
    ticked = RunUntil([&] { return f.scene().TitleTick != before; });
  };
  f.cgClick();
  EXPECT_TRUE(ticked);
}

// Timer2 has work only while a shake runs: an arming starts it, the seventh frame stops it, and
// the first frame still comes within 5 ms of the press.
TEST_F(FormTimers, Timer2RunsFromAnArmingToTheSeventhFrameOnly) {
  TForm1& f = MakeForm();
  int frames = 0;
  QObject::connect(f.Timer2, &QTimer::timeout, [&] { ++frames; });
  EXPECT_FALSE(f.Timer2->isActive());

  f.BitBtn1Click();
  ASSERT_EQ(f.scene().ShakeTick, 1);
  ASSERT_TRUE(f.Timer2->isActive());
  EXPECT_LE(f.Timer2->remainingTime(), 5);
  ASSERT_TRUE(RunUntil([&] { return !f.Timer2->isActive(); }));
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(f.scene().ShakeTick, 0);

  f.BitBtn1Click();  // step 2 arms nothing
  EXPECT_FALSE(f.Timer2->isActive());
}

// A press at the first step of a range while the last shake still runs starts the shake over: the
// timer keeps its pace and runs seven frames from there.
TEST_F(FormTimers, ArmingDuringAShakeRunsSevenFramesFromThere) {
  TForm1& f = MakeForm();
  for (int i = 0; i < 9; ++i) f.BitBtn1Click();
  ASSERT_TRUE(RunUntil([&] { return f.scene().ShakeTick == 4; }));
  int frames = 0;
  QObject::connect(f.Timer2, &QTimer::timeout, [&] { ++frames; });
  f.BitBtn1Click();  // step 10
  EXPECT_EQ(f.scene().ShakeTick, 1);
  ASSERT_TRUE(RunUntil([&] { return !f.Timer2->isActive(); }));
  EXPECT_EQ(frames, 7);
}

// The press fails on a picture before it could arm the shake: Timer2 stays asleep.
TEST_F(FormTimers, APressThatFailsBeforeTheArmingLeavesTimer2Asleep) {
  TForm1& f = MakeForm();
  for (int i = 0; i < 9; ++i) f.BitBtn1Click();
  ASSERT_TRUE(RunUntil([&] { return !f.Timer2->isActive(); }));
  std::filesystem::remove(PathOf("/cg/3.bmp"));
  f.BitBtn1Click();
  EXPECT_EQ(boxes.ErrorReports().size(), 1u);
  EXPECT_EQ(f.scene().ShakeTick, 0);
  EXPECT_FALSE(f.Timer2->isActive());
}

// Timer1 sleeps through the title loop and wakes at the first press for a tick within one
// interval, then ticks every interval; from step 200 on it could draw nothing again and stops.
TEST_F(FormTimers, Timer1SleepsUntilTheFirstPressAndStopsFromStep200) {
  TForm1& f = MakeForm();
  f.Create();
  ASSERT_TRUE(RunUntil([&] { return f.scene().TitleTick >= 1; }));
  EXPECT_FALSE(f.Timer1->isActive());
  EXPECT_EQ(f.scene().FrameTick, 0);

  int ticks = 0;
  QObject::connect(f.Timer1, &QTimer::timeout, [&] { ++ticks; });
  f.BitBtn1Click();
  ASSERT_TRUE(f.Timer1->isActive());
  EXPECT_LE(f.Timer1->remainingTime(), 150);
  ASSERT_TRUE(RunUntil([&] { return ticks >= 2; }));
  EXPECT_EQ(f.Timer1->interval(), 150);
  EXPECT_TRUE(f.scene().cg.HasPicture());

  for (int i = 0; i < 198; ++i) f.BitBtn1Click();
  EXPECT_TRUE(f.Timer1->isActive());
  f.BitBtn1Click();
  EXPECT_FALSE(f.Timer1->isActive());
  EXPECT_EQ(f.scene().StepCount, 200);
}

// Before the first press the title loop alone wakes the program: each title frame is one wake-up,
// with none between two of them.
TEST_F(FormTimers, BeforeTheFirstPressOnlyTheTitleLoopWakesTheProgram) {
  TForm1& f = MakeForm();
  // One loop with no timer of its own, so that nothing but the window's timers wakes the program;
  // the count of wake-ups ends with it.
  QEventLoop loop;
  int wakes = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &loop, [&] { ++wakes; });
  std::vector<int> title;
  QObject::connect(f.Timer3, &QTimer::timeout, [&] {
    title.push_back(wakes);
    if (title.size() >= 5) loop.quit();
  });
  QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_GE(title.size(), 5u);
  // The first title frame may share its wake-up with what start-up left queued.
  for (std::size_t i = 2; i < title.size(); ++i) EXPECT_EQ(title[i] - title[i - 1], 1) << "title frame " << i + 1;
}

}  // namespace
}  // namespace powapon::testing
