// The window's handlers as plain code: start-up, the close, the credits, a press that fails and
// the tune's repeat, driven through the fakes with no event loop and no widget.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "program_fixture.h"
#include "support/bmp_writer.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = RecordingBoxes::Kind;

using StartUp = ProgramTest;

TEST_F(StartUp, SeedsThenStartsTheTuneThenLoadsTheFourTitlePictures) {
  EXPECT_TRUE(unit1.FormCreate());
  EXPECT_EQ(random.randomized, 1);
  EXPECT_THAT(boxes.shown, IsEmpty());
  EXPECT_THAT(mid_p.calls, ElementsAre(OpenTune("uu.mid"), "Play"));
  const TImage* titleSlots[] = {&unit1.scene.bak1, &unit1.scene.bak2, &unit1.scene.bak3, &unit1.scene.bak4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SlotColour(*titleSlots[i]), PictureColour(kTitlePictures[i])) << "bak" << i + 1;
  // Start-up draws nothing: the first title frame is the title loop's.
  EXPECT_FALSE(unit1.scene.cg.HasPicture());
}

// The tune is started before the pictures, so it plays although the third one fails.
TEST_F(StartUp, AMissingTitlePictureIsReportedAndStopsTheLoadsAfterIt) {
  std::filesystem::remove(PathOf("/cg/t3.bmp"));
  EXPECT_FALSE(unit1.FormCreate());
  EXPECT_THAT(boxes.ErrorReports(), ElementsAre("ﾌｧｲﾙ " + PathOf("/cg/t3.bmp") + " は開けません"));
  EXPECT_TRUE(unit1.scene.bak1.HasPicture());
  EXPECT_TRUE(unit1.scene.bak2.HasPicture());
  EXPECT_FALSE(unit1.scene.bak3.HasPicture());
  EXPECT_FALSE(unit1.scene.bak4.HasPicture());
  EXPECT_THAT(mid_p.calls, ElementsAre(OpenTune("uu.mid"), "Play"));
}

// A data file that cannot be read ends start-up before the tune and the pictures.
TEST_F(StartUp, AMissingProfileIsReportedBeforeTheTuneAndThePictures) {
  std::filesystem::remove(PathOf("/dat/my.dat"));
  EXPECT_FALSE(unit1.FormCreate());
  EXPECT_THAT(boxes.ErrorReports(), ElementsAre("ﾌｧｲﾙが見つかりません"));
  EXPECT_THAT(mid_p.calls, IsEmpty());
  EXPECT_FALSE(unit1.scene.bak1.HasPicture());
}

TEST_F(StartUp, ATuneThatCannotBeOpenedShowsNoMessage) {
  mid_p.failOpen = true;
  EXPECT_TRUE(unit1.FormCreate());
  EXPECT_THAT(boxes.shown, IsEmpty());
  EXPECT_THAT(mid_p.calls, ElementsAre(OpenTune("uu.mid")));
  EXPECT_TRUE(unit1.scene.bak4.HasPicture());
}

// The report of a start-up error shows while the window is still hidden; a tune that ends then is
// not repeated.
TEST_F(StartUp, ATuneEndingWhileTheStartUpReportIsOpenIsNotRepeated) {
  std::filesystem::remove(PathOf("/cg/t3.bmp"));
  boxes.WhileOpen = [this] { mid_p.Deliver(TMPNotifyValues::nvSuccessful); };
  unit1.FormCreate();
  window.visible = true;
  EXPECT_THAT(mid_p.calls, ElementsAre(OpenTune("uu.mid"), "Play"));
}

TEST_F(StartUp, TheTuneRepeatsAtItsEndOnlyWhileTheWindowIsVisible) {
  unit1.FormCreate();
  window.visible = true;
  mid_p.Deliver(TMPNotifyValues::nvSuccessful);
  EXPECT_THAT(mid_p.calls, ElementsAre(OpenTune("uu.mid"), "Play", "Play"));
  // Hidden at the end of the program: an end reported then is not repeated.
  window.visible = false;
  mid_p.Deliver(TMPNotifyValues::nvSuccessful);
  EXPECT_EQ(mid_p.calls.size(), 3U);
}

using Handlers = ProgramTest;

TEST_F(Handlers, AClickOnTheStageShowsTheCreditsInFourLines) {
  unit1.cgClick();
  EXPECT_THAT(boxes.Messages(),
              ElementsAre("つくった人:ミモルテン／ポコラ\r原案・音楽:ＺＵＲＯＭＩ\r\rBY ホロタ・ザンパ"));
}

// A failed load ends the press at the error report; the next press carries on with the next step.
TEST_F(Handlers, APressWhosePictureFailsIsReportedAndTheNextPressGoesOn) {
  unit1.FormCreate();
  std::filesystem::remove(PathOf("/cg/2.bmp"));
  unit1.BitBtn1Click();
  EXPECT_THAT(boxes.ErrorReports(), ElementsAre("ﾌｧｲﾙ " + PathOf("/cg/2.bmp") + " は開けません"));
  EXPECT_EQ(unit1.scene.StepCount, 1);
  EXPECT_EQ(window.Timer3Disables, 1);
  WriteSolidBmp(PathOf("/cg/2.bmp"), PictureColour("/cg/2.bmp"));
  unit1.BitBtn1Click();
  EXPECT_EQ(unit1.scene.StepCount, 2);
  EXPECT_EQ(SlotColour(unit1.scene.bak2), PictureColour("/cg/2.bmp"));
  EXPECT_EQ(boxes.ErrorReports().size(), 1U);
}

// A front end runs the timers Unit1 asks for: Timer2 from the press that arms a shake to the
// seventh shake frame, and Timer1 until the press that ends the story.
TEST_F(Handlers, TimersRunOnlyWhileTheirTicksCanChangeTheStage) {
  unit1.FormCreate();
  unit1.BitBtn1Click();
  EXPECT_TRUE(window.Timer1Running);
  EXPECT_TRUE(window.Timer2Running);
  for (int frame = 1; frame < 7; ++frame) {
    unit1.Timer2Timer();
    EXPECT_TRUE(window.Timer2Running) << "after shake frame " << frame;
  }
  unit1.Timer2Timer();
  EXPECT_FALSE(window.Timer2Running);
  unit1.BitBtn1Click();
  EXPECT_FALSE(window.Timer2Running) << "step 2 arms no shake";
  while (unit1.scene.StepCount < 199) unit1.BitBtn1Click();
  EXPECT_TRUE(window.Timer1Running);
  unit1.BitBtn1Click();
  EXPECT_FALSE(window.Timer1Running);
}

// Every press stops the title loop; the sixtieth switches the tune, once, after both of its
// pictures are in and its shake is armed.
TEST_F(Handlers, PressesStopTheTitleLoopAndTheSixtiethSwitchesTheTuneOnce) {
  struct Switch {
    int step, shakeTick;
    TColor bak1, bak2;
  };
  std::vector<Switch> switches;
  mid_p.onOpen = [&] {
    const Scene& scene = unit1.scene;
    if (mid_p.FileName == PathOf("/dat/88.mid"))
      switches.push_back({scene.StepCount, scene.ShakeTick, SlotColour(scene.bak1), SlotColour(scene.bak2)});
  };
  for (int press = 1; press <= 260; ++press) unit1.BitBtn1Click();
  EXPECT_EQ(window.Timer3Disables, 260);
  ASSERT_EQ(switches.size(), 1U);
  EXPECT_EQ(switches[0].step, 60);
  EXPECT_EQ(switches[0].shakeTick, 1);
  EXPECT_EQ(switches[0].bak1, PictureColour("/cg/9.bmp"));
  EXPECT_EQ(switches[0].bak2, PictureColour("/cg/10.bmp"));
}

// A sixtieth press that fails on one of its pictures leaves the tune as it is, and no later press
// makes up for it.
class FailedSixtiethPress : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FailedSixtiethPress, NeverSwitchesTheTune) {
  for (int press = 1; press < 60; ++press) unit1.BitBtn1Click();
  std::filesystem::remove(PathOf(GetParam()));
  unit1.BitBtn1Click();
  EXPECT_EQ(boxes.ErrorReports().size(), 1U);
  WriteSolidBmp(PathOf(GetParam()), PictureColour(GetParam()));
  for (int press = 61; press <= 80; ++press) unit1.BitBtn1Click();
  EXPECT_EQ(unit1.scene.StepCount, 80);
  EXPECT_EQ(std::count(mid_p.calls.begin(), mid_p.calls.end(), OpenTune("88.mid")), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, FailedSixtiethPress, ::testing::Values("/cg/9.bmp", "/cg/10.bmp"),
                         [](const auto& tested) { return std::string(tested.index == 0 ? "First" : "Second"); });

struct ClosingCase {
  int pick;
  const char* message;
};

class ClosingMessage : public ProgramTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingMessage, IsTheOneRandomSixPicks) {
  unit1.FormCreate();
  random.Queue({GetParam().pick});
  const std::size_t asked = random.asked.size();
  EXPECT_TRUE(unit1.FormClose());
  EXPECT_THAT(boxes.Messages(), ElementsAre(GetParam().message));
  EXPECT_EQ(random.asked.at(asked), 6);
}

INSTANTIATE_TEST_SUITE_P(Picks, ClosingMessage,
                         ::testing::Values(ClosingCase{0, "にゃむらすらからからっっやーりーたーい!!"},
                                           ClosingCase{1, "ぴしっぴしっ"},
                                           ClosingCase{2, "ピンクと青、にゃにんむんにむにららら!!"},
                                           ClosingCase{3, "痛いのなおさなきゃだめだよ!!"},
                                           ClosingCase{4, "ヌカペム大ブーム!!"}, ClosingCase{5, "チム、チム!"}));

using Closing = ProgramTest;

TEST_F(Closing, RunningAndClosingTwiceKeepsTheShippedProfileByteForByte) {
  CopyShippedDataFiles();
  const auto shipped = ReadBytes(PathOf("/dat/my.dat"));
  for (int run = 0; run < 2; ++run) {
    ScriptedRandom seeds;
    Unit1 again{{folder.ProgramFolder(), seeds, boxes, mid_p, text, decoder, window}};
    ASSERT_TRUE(again.FormCreate());
    EXPECT_EQ(again.data.NameList[0], "\x82\xDB\x82\xED\x82\xDB\x82\xF1");  // "ぽわぽん", the first shipped name
    EXPECT_TRUE(again.FormClose());
    EXPECT_EQ(ReadBytes(PathOf("/dat/my.dat")), shipped) << "run " << run;
  }
}

// The save comes after the closing message; when it fails, the error follows the message, and the
// next close request shows a message again and saves.
TEST_F(Closing, AFailedSaveIsReportedAfterTheClosingMessageAndTheNextCloseTriesAgain) {
  CopyShippedDataFiles();
  unit1.FormCreate();
  ::chmod(PathOf("/dat/my.dat").c_str(), 0444);
  EXPECT_FALSE(unit1.FormClose());
  ASSERT_EQ(boxes.shown.size(), 2U);
  EXPECT_EQ(boxes.shown[0].kind, Kind::Message);
  EXPECT_EQ(boxes.shown[1].kind, Kind::ErrorReport);
  EXPECT_EQ(boxes.shown[1].text, "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  ::chmod(PathOf("/dat/my.dat").c_str(), 0644);
  EXPECT_TRUE(unit1.FormClose());
  EXPECT_EQ(boxes.Messages().size(), 2U);
}

TEST_F(Closing, AnEndNoticeWhileTheClosingMessageIsOpenEndsWithoutTheSave) {
  CopyShippedDataFiles();
  unit1.FormCreate();
  WriteFile("/dat/my.dat", "");
  boxes.WhileOpen = [this] { unit1.EndSession(); };
  EXPECT_TRUE(unit1.FormClose());
  EXPECT_TRUE(unit1.SessionEnded());
  EXPECT_EQ(ReadBytes(PathOf("/dat/my.dat")), "") << "the profile was written";
}

}  // namespace
}  // namespace powapon::testing
