// The window's timers in real time, with the event loop running as in the program. Each test waits
// for what it needs to see, however slowly the machine runs; only the upper bounds are times.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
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

// Timer1 counts FrameTick before the first press and draws up to step 199; from step 200 on it
// could draw nothing again and stops.
TEST_F(FormTimers, Timer1RunsBeforeTheFirstPressAndStopsFromStep200) {
  TForm1& f = MakeForm();
  const int before = f.scene().FrameTick;
  ASSERT_TRUE(RunUntil([&] { return f.scene().FrameTick != before; })) << "no tick before the first press";
  for (int i = 0; i < 199; ++i) f.BitBtn1Click();
  EXPECT_TRUE(f.Timer1->isActive());
  f.BitBtn1Click();
  EXPECT_FALSE(f.Timer1->isActive());
  EXPECT_EQ(f.scene().StepCount, 200);
}

// Every title frame falls on a tick of the frame animator: both are handled between the same two
// sleeps of the event loop, so the title loop wakes the program no more often than the animator.
TEST_F(FormTimers, EveryTitleFrameFallsOnAnAnimatorTick) {
  TForm1& f = MakeForm();
  int wakes = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  std::vector<int> animator, title;
  QObject::connect(f.Timer1, &QTimer::timeout, [&] { animator.push_back(wakes); });
  QObject::connect(f.Timer3, &QTimer::timeout, [&] { title.push_back(wakes); });
  // One loop with no timer of its own, so that nothing but the window's timers wakes the program.
  QEventLoop loop;
  QObject::connect(f.Timer3, &QTimer::timeout, [&] {
    if (title.size() >= 4) loop.quit();
  });
  QTimer::singleShot(kPatienceMs, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_GE(title.size(), 4u);
  for (const int wake : title) {
    EXPECT_NE(std::find(animator.begin(), animator.end(), wake), animator.end())
        << "a title frame woke the program between animator ticks";
  }
}

}  // namespace
}  // namespace powapon::testing
