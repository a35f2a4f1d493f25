#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "app/tform1.h"
#include "story_fixture.h"
#include "support/bmp_writer.h"

namespace powapon::testing {
namespace {

class RecordingBoxes final : public MessageBoxes {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  void ShowErrorReport(const std::string& message) override { Errors.push_back(message); }
  std::vector<std::string> Messages, Errors;
};

class RecordingPlayer final : public TMediaPlayer {
 public:
  void Open() override { Opened.push_back(FileName); }
  void Play() override {}
  void Stop() override {}
  std::vector<std::string> Opened;
};

// The window around the scene: presses go through the button's handler and its error report.
class StoryWindow : public ::testing::Test {
 protected:
  StoryWindow() {
    WriteTestPictures(folder.ProgramFolder());
    auto mid_p = std::make_unique<RecordingPlayer>();
    player = mid_p.get();
    form = std::make_unique<TForm1>(FormParts{folder.ProgramFolder(), &random, &boxes, std::move(mid_p)});
  }

  TempFolder folder;
  ScriptedRandom random;
  RecordingBoxes boxes;
  RecordingPlayer* player;
  std::unique_ptr<TForm1> form;
};

TEST_F(StoryWindow, SixtiethPressSwitchesTheTune) {
  for (int i = 0; i < 60; ++i) form->BitBtn1Click();
  EXPECT_FALSE(form->Timer3->isActive());
  EXPECT_EQ(player->Opened, (std::vector<std::string>{folder.ProgramFolder() + "/dat/88.mid"}));
  EXPECT_TRUE(boxes.Errors.empty());
}

TEST_F(StoryWindow, MissingPictureAtTheSixtiethPressIsReportedAndTheTuneStays) {
  for (int i = 0; i < 59; ++i) form->BitBtn1Click();
  std::filesystem::remove(folder.ProgramFolder() + "/cg/10.bmp");
  form->BitBtn1Click();
  EXPECT_EQ(boxes.Errors, (std::vector<std::string>{"ﾌｧｲﾙ " + folder.ProgramFolder() + "/cg/10.bmp は開けません"}));
  EXPECT_EQ(form->scene().StepCount, 60);
  EXPECT_EQ(SlotColour(form->scene().bak1), PictureColour("/cg/9.bmp"));
  EXPECT_EQ(SlotColour(form->scene().bak2), PictureColour("/cg/2.bmp"));
  EXPECT_TRUE(player->Opened.empty());

  WriteSolidBmp(folder.ProgramFolder() + "/cg/10.bmp", PictureColour("/cg/10.bmp"));
  for (int i = 0; i < 20; ++i) form->BitBtn1Click();
  EXPECT_EQ(boxes.Errors.size(), 1u);
  EXPECT_TRUE(player->Opened.empty());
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
TEST_F(StoryWindow, Timer2RunsFromAnArmingToTheSeventhFrameOnly) {
  int frames = 0;
  QObject::connect(form->Timer2, &QTimer::timeout, [&] { ++frames; });
  EXPECT_FALSE(form->Timer2->isActive());

  form->BitBtn1Click();
  ASSERT_EQ(form->scene().ShakeTick, 1);
  ASSERT_TRUE(form->Timer2->isActive());
  EXPECT_LE(form->Timer2->remainingTime(), 5);
  ASSERT_TRUE(RunUntil([&] { return !form->Timer2->isActive(); }, 2000));
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(form->scene().ShakeTick, 0);

  form->BitBtn1Click();  // step 2 arms nothing
  EXPECT_FALSE(form->Timer2->isActive());
}

// A press at the first step of a range while the last shake still runs starts the shake over: the
// timer keeps its pace and runs seven frames from there.
TEST_F(StoryWindow, ArmingDuringAShakeRunsSevenFramesFromThere) {
  for (int i = 0; i < 9; ++i) form->BitBtn1Click();
  ASSERT_TRUE(RunUntil([&] { return form->scene().ShakeTick == 4; }, 2000));
  int frames = 0;
  QObject::connect(form->Timer2, &QTimer::timeout, [&] { ++frames; });
  form->BitBtn1Click();  // step 10
  EXPECT_EQ(form->scene().ShakeTick, 1);
  ASSERT_TRUE(RunUntil([&] { return !form->Timer2->isActive(); }, 2000));
  EXPECT_EQ(frames, 7);
}

// The press fails on a picture before it could arm the shake: Timer2 stays asleep.
TEST_F(StoryWindow, APressThatFailsBeforeTheArmingLeavesTimer2Asleep) {
  for (int i = 0; i < 9; ++i) form->BitBtn1Click();
  ASSERT_TRUE(RunUntil([&] { return !form->Timer2->isActive(); }, 2000));
  std::filesystem::remove(folder.ProgramFolder() + "/cg/3.bmp");
  form->BitBtn1Click();
  EXPECT_EQ(boxes.Errors.size(), 1u);
  EXPECT_EQ(form->scene().ShakeTick, 0);
  EXPECT_FALSE(form->Timer2->isActive());
}

// Timer1 counts FrameTick before the first press and draws up to step 199; from step 200 on it
// could draw nothing again and stops.
TEST_F(StoryWindow, Timer1RunsBeforeTheFirstPressAndStopsFromStep200) {
  const int before = form->scene().FrameTick;
  ASSERT_TRUE(RunUntil([&] { return form->scene().FrameTick != before; }, 2000)) << "no tick before the first press";
  for (int i = 0; i < 199; ++i) form->BitBtn1Click();
  EXPECT_TRUE(form->Timer1->isActive());
  form->BitBtn1Click();
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->scene().StepCount, 200);
}

// Every title frame falls on a tick of the frame animator: both are handled between the same two
// sleeps of the event loop, so the title loop wakes the program no more often than the animator.
TEST_F(StoryWindow, EveryTitleFrameFallsOnAnAnimatorTick) {
  int wakes = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  std::vector<int> animator, title;
  QObject::connect(form->Timer1, &QTimer::timeout, [&] { animator.push_back(wakes); });
  QObject::connect(form->Timer3, &QTimer::timeout, [&] { title.push_back(wakes); });
  QEventLoop loop;
  QTimer::singleShot(1300, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_GE(title.size(), 4u);
  for (const int wake : title) {
    EXPECT_NE(std::find(animator.begin(), animator.end(), wake), animator.end())
        << "a title frame woke the program between animator ticks";
  }
}

}  // namespace
}  // namespace powapon::testing
