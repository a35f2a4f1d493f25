// The window around the unit: its layout, and that each event of its components reaches the
// handler it belongs to, with the event loop running as in the program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/bit_btn.h"
#include "app/stage_view.h"
#include "program_fixture.h"

namespace powapon::testing {
namespace {

using Kind = RecordingBoxes::Kind;

// Runs the event loop for a while, as the running program (or an open message box) would.
void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

using FormWindowTest = ProgramTest;

TEST_F(FormWindowTest, TheWindowIsLaidOutAsTheDialogItIs) {
  TForm1& f = MakeForm();
  EXPECT_EQ(f.windowTitle().toStdString(), "ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ");
  // The place is the frame's, the size the client area's.
  EXPECT_EQ(f.pos(), QPoint(277, 128));
  EXPECT_EQ(f.size(), QSize(251, 239));
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(f.cg->geometry(), QRect(0, 0, 250, 200));
  EXPECT_EQ(f.BitBtn1->geometry(), QRect(0, 200, 249, 37));
  EXPECT_EQ(f.BitBtn1->text().toStdString(), "なんでもまほう！");
  EXPECT_TRUE(f.BitBtn1->font().bold());
  EXPECT_TRUE(f.BitBtn1->font().italic());
  EXPECT_EQ(f.BitBtn1->font().pixelSize(), 13);
  EXPECT_EQ(f.Timer1->interval(), 150);
  EXPECT_EQ(f.Timer2->interval(), 5);
  EXPECT_EQ(f.Timer3->interval(), 300);
}

TEST_F(FormWindowTest, TimersDrawIntoTheHiddenStageWhileAStartUpReportIsOpen) {
  std::filesystem::remove(PathOf("/cg/t4.bmp"));
  boxes.WhileOpen = [] { RunFor(700); };
  TForm1& f = MakeForm();
  f.Create();
  EXPECT_FALSE(f.isVisible());
  EXPECT_GE(f.scene().TitleTick, 1);
  EXPECT_TRUE(f.scene().cg.HasPicture());
}

TEST_F(FormWindowTest, TheTitleLoopRunsEveryThreeHundredMilliseconds) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  RunFor(1000);
  EXPECT_GE(f.scene().TitleTick, 2);
  EXPECT_LE(f.scene().TitleTick, 4);
}

TEST_F(FormWindowTest, AClickOnTheStageShowsTheCredits) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  QTest::mouseClick(f.cg, Qt::LeftButton, {}, QPoint(100, 100));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, Kind::Message);
  EXPECT_EQ(boxes.shown[0].text.substr(0, 12), "つくった");
}

TEST_F(FormWindowTest, TheStageKeepsAnimatingBehindAnOpenBox) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  int ticksWhileOpen = 0;
  boxes.WhileOpen = [&] {
    ticksWhileOpen = -f.scene().TitleTick;
    RunFor(700);
    ticksWhileOpen += f.scene().TitleTick;
  };
  f.cgClick();
  EXPECT_GE(ticksWhileOpen, 1);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
};

class ButtonKeyTest : public ProgramTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKeyTest, PressesTheButtonRightAfterStart) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EXPECT_EQ(QApplication::focusWidget(), f.BitBtn1);
  QTest::keyClick(QApplication::focusWidget(), GetParam().key);
  EXPECT_EQ(f.scene().StepCount, 1);
  EXPECT_FALSE(f.Timer3->isActive());
}

INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest,
                         ::testing::Values(KeyCase{"Enter", Qt::Key_Return}, KeyCase{"KeypadEnter", Qt::Key_Enter},
                                           KeyCase{"Space", Qt::Key_Space}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The window stays until the closing message is closed; a save that fails keeps it open.
TEST_F(FormWindowTest, ACloseRequestHidesTheWindowOnlyOnceTheSaveHasGoneThrough) {
  CopyShippedDataFiles();
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  bool visibleWhileOpen = false;
  boxes.WhileOpen = [&] { visibleWhileOpen = f.isVisible(); };
  ::chmod(PathOf("/dat/my.dat").c_str(), 0444);
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(visibleWhileOpen);
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.Closed());
  ::chmod(PathOf("/dat/my.dat").c_str(), 0644);
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.Closed());
}

// The music's reports reach the unit, which is told whether the window is visible.
TEST_F(FormWindowTest, ATuneRepeatsWhileTheWindowIsShown) {
  TForm1& f = MakeForm();
  f.Create();
  formPlayer->Deliver(TMPNotifyValues::nvSuccessful);
  EXPECT_EQ(formPlayer->calls.size(), 2U) << "repeated while the window was hidden";
  f.show();
  formPlayer->Deliver(TMPNotifyValues::nvSuccessful);
  EXPECT_EQ(formPlayer->calls.size(), 3U);
}

// Runs the event loop until the condition holds or the time is up; true when it held.
template <class Condition>
bool RunUntil(Condition condition, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < ms) {
    QEventLoop loop;
    QTimer::singleShot(1, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return condition();
}

// Timer2 has work only while a shake runs: an arming starts it, the seventh frame stops it, and
// the first frame still comes within 5 ms of the press.
TEST_F(FormWindowTest, Timer2RunsFromAnArmingToTheSeventhFrameOnly) {
  TForm1& f = MakeForm();
  int frames = 0;
  QObject::connect(f.Timer2, &QTimer::timeout, [&] { ++frames; });
  EXPECT_FALSE(f.Timer2->isActive());

  f.BitBtn1Click();
  ASSERT_EQ(f.scene().ShakeTick, 1);
  ASSERT_TRUE(f.Timer2->isActive());
  EXPECT_LE(f.Timer2->remainingTime(), 5);
  ASSERT_TRUE(RunUntil([&] { return !f.Timer2->isActive(); }, 2000));
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(f.scene().ShakeTick, 0);

  f.BitBtn1Click();  // step 2 arms nothing
  EXPECT_FALSE(f.Timer2->isActive());
}

// A press at the first step of a range while the last shake still runs starts the shake over: the
// timer keeps its pace and runs seven frames from there.
TEST_F(FormWindowTest, ArmingDuringAShakeRunsSevenFramesFromThere) {
  TForm1& f = MakeForm();
  for (int i = 0; i < 9; ++i) f.BitBtn1Click();
  ASSERT_TRUE(RunUntil([&] { return f.scene().ShakeTick == 4; }, 2000));
  int frames = 0;
  QObject::connect(f.Timer2, &QTimer::timeout, [&] { ++frames; });
  f.BitBtn1Click();  // step 10
  EXPECT_EQ(f.scene().ShakeTick, 1);
  ASSERT_TRUE(RunUntil([&] { return !f.Timer2->isActive(); }, 2000));
  EXPECT_EQ(frames, 7);
}

// The press fails on a picture before it could arm the shake: Timer2 stays asleep.
TEST_F(FormWindowTest, APressThatFailsBeforeTheArmingLeavesTimer2Asleep) {
  TForm1& f = MakeForm();
  for (int i = 0; i < 9; ++i) f.BitBtn1Click();
  ASSERT_TRUE(RunUntil([&] { return !f.Timer2->isActive(); }, 2000));
  std::filesystem::remove(PathOf("/cg/3.bmp"));
  f.BitBtn1Click();
  EXPECT_EQ(boxes.ErrorReports().size(), 1u);
  EXPECT_EQ(f.scene().ShakeTick, 0);
  EXPECT_FALSE(f.Timer2->isActive());
}

// Timer1 counts FrameTick before the first press and draws up to step 199; from step 200 on it
// could draw nothing again and stops.
TEST_F(FormWindowTest, Timer1RunsBeforeTheFirstPressAndStopsFromStep200) {
  TForm1& f = MakeForm();
  const int before = f.scene().FrameTick;
  ASSERT_TRUE(RunUntil([&] { return f.scene().FrameTick != before; }, 2000)) << "no tick before the first press";
  for (int i = 0; i < 199; ++i) f.BitBtn1Click();
  EXPECT_TRUE(f.Timer1->isActive());
  f.BitBtn1Click();
  EXPECT_FALSE(f.Timer1->isActive());
  EXPECT_EQ(f.scene().StepCount, 200);
}

// Every title frame falls on a tick of the frame animator: both are handled between the same two
// sleeps of the event loop, so the title loop wakes the program no more often than the animator.
TEST_F(FormWindowTest, EveryTitleFrameFallsOnAnAnimatorTick) {
  TForm1& f = MakeForm();
  int wakes = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  std::vector<int> animator, title;
  QObject::connect(f.Timer1, &QTimer::timeout, [&] { animator.push_back(wakes); });
  QObject::connect(f.Timer3, &QTimer::timeout, [&] { title.push_back(wakes); });
  RunFor(1300);
  ASSERT_GE(title.size(), 4u);
  for (const int wake : title) {
    EXPECT_NE(std::find(animator.begin(), animator.end(), wake), animator.end())
        << "a title frame woke the program between animator ticks";
  }
}

}  // namespace
}  // namespace powapon::testing
