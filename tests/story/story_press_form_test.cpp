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

}  // namespace
}  // namespace powapon::testing
