// The music as the window drives it: the tune at start-up, the repeat only while the window is
// visible, and the switch at the sixtieth press. The media player is a fake that records its calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <functional>

#include "app/tform1.h"
#include "music/fake_media_player.h"
#include "music/test_tunes.h"

namespace powapon::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using V = TMPNotifyValues;

class FixedRandom final : public RandomSource {
 public:
  int Random(int) override { return 0; }
  void Randomize() override {}
};

class RecordedBoxes final : public MessageBoxes {
 public:
  std::vector<std::string> errorReports;
  // Runs while a box is open, as the box's own event loop would run handlers.
  std::function<void()> whileOpen;

  void ShowMessage(const std::string&) override {
    if (whileOpen) whileOpen();
  }
  void ShowErrorReport(const std::string& message) override {
    errorReports.push_back(message);
    if (whileOpen) whileOpen();
  }
};

const std::vector<std::string> kPictures = {"t1", "t2", "t3", "t4", "1",  "2",  "3",  "4",   "5",  "6",
                                            "7",  "8",  "9",  "10", "1a", "1b", "1c", "ed1", "ed2"};

// Each picture a plain colour of its own, so a slot tells which file it holds.
TColor ColourOf(const std::string& picture) {
  const auto index = static_cast<int>(std::find(kPictures.begin(), kPictures.end(), picture) - kPictures.begin());
  return Rgb(10 * index, 255 - 10 * index, 100);
}

class FormMusicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "form-music-test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }

  FormMusicTest() {
    // Data files that read without an error, whatever their contents.
    WriteFile(folder.Dat() / "my.dat", {});
    WriteFile(folder.Dat() / "name.dat", {});
  }

  void AddPictures(const std::vector<std::string>& except = {}) const {
    std::filesystem::create_directories(folder.Dat().parent_path() / "cg");
    for (const std::string& picture : kPictures) {
      if (std::find(except.begin(), except.end(), picture) != except.end()) continue;
      QImage image(50, 40, QImage::Format_RGB32);
      image.fill(QColor::fromRgb(ColourOf(picture)));
      ASSERT_TRUE(image.save(QString::fromStdString(folder.Name() + "cg/" + picture + ".bmp"), "BMP"));
    }
  }

  TForm1& MakeForm() {
    auto player = std::make_unique<FakeMediaPlayer>();
    mid_p = player.get();
    form = std::make_unique<TForm1>(FormParts{folder.Name(), &random, &boxes, std::move(player)});
    return *form;
  }

  std::string Tune(const std::string& name) const { return "Open " + folder.Name() + "/dat/" + name; }

  // The step script is not there yet while the first press loads no picture.
  ProgramFolderForTest folder;
  FixedRandom random;
  RecordedBoxes boxes;
  FakeMediaPlayer* mid_p = nullptr;
  std::unique_ptr<TForm1> form;
};

TEST_F(FormMusicTest, UuPlaysFromBeforeTheWindowIsShownAndRepeatsWhileItIsVisible) {
  AddPictures();
  TForm1& Form1 = MakeForm();
  Form1.Create();
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("uu.mid"), "Play"));

  Form1.show();
  mid_p->Deliver(V::nvSuccessful);
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("uu.mid"), "Play", "Play"));

  // Hidden at the end of the program: an end reported then is not repeated.
  Form1.hide();
  mid_p->Deliver(V::nvSuccessful);
  EXPECT_EQ(mid_p->calls.size(), 3U);
}

// A title picture fails: its error report shows while the window is still hidden and the tune
// already plays. The tune ends before the report is closed, so it is not repeated.
TEST_F(FormMusicTest, TuneEndingDuringTheStartUpErrorReportIsNotRepeated) {
  AddPictures({"t3"});
  MakeForm();
  std::vector<std::string> callsAtReport;
  boxes.whileOpen = [&] {
    callsAtReport = mid_p->calls;
    mid_p->Deliver(V::nvSuccessful);
  };
  form->Create();
  form->show();

  ASSERT_EQ(boxes.errorReports.size(), 1U);
  EXPECT_THAT(callsAtReport, ElementsAre(Tune("uu.mid"), "Play"));
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("uu.mid"), "Play"));
}

TEST_F(FormMusicTest, TuneThatCannotBeOpenedShowsNoMessage) {
  AddPictures();
  MakeForm();
  mid_p->failOpen = true;
  form->Create();
  EXPECT_THAT(boxes.errorReports, IsEmpty());
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("uu.mid")));
}

// The sixtieth press switches to "88.mid" after its pictures are loaded and its shake is armed;
// no other press touches the music.
TEST_F(FormMusicTest, SixtiethPressSwitchesTheTuneAfterThePicturesAndTheShake) {
  AddPictures();
  MakeForm().Create();
  struct AtOpen {
    int shakeTick;
    TColor bak1;
    TColor bak2;
  };
  std::vector<AtOpen> opens;
  mid_p->onOpen = [&] {
    const Scene& scene = form->scene();
    opens.push_back({scene.ShakeTick, scene.bak1.Picture()->At(0, 0), scene.bak2.Picture()->At(0, 0)});
  };
  for (int step = 1; step <= 59; ++step) form->BitBtn1Click();
  EXPECT_THAT(opens, IsEmpty());

  form->BitBtn1Click();
  ASSERT_EQ(opens.size(), 1U);
  EXPECT_EQ(opens[0].shakeTick, 1);
  EXPECT_EQ(opens[0].bak1, ColourOf("9"));
  EXPECT_EQ(opens[0].bak2, ColourOf("10"));
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("uu.mid"), "Play", Tune("88.mid"), "Play"));

  for (int step = 61; step <= 210; ++step) form->BitBtn1Click();
  EXPECT_EQ(opens.size(), 1U);
}

TEST_F(FormMusicTest, SixtiethPressThatFailsOnAPictureNeverSwitchesTheTune) {
  AddPictures({"10"});
  MakeForm().Create();
  for (int step = 1; step <= 120; ++step) form->BitBtn1Click();
  EXPECT_EQ(boxes.errorReports.size(), 20U);  // steps 60 to 79 each need "10.bmp"
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("uu.mid"), "Play"));
}

// Start-up stops at the data files: no tune until the sixtieth press starts "88.mid".
TEST_F(FormMusicTest, StartUpStoppedByADataErrorPlaysNothingUntilTheSixtiethPress) {
  AddPictures();
  std::filesystem::remove(folder.Dat() / "my.dat");
  MakeForm().Create();
  EXPECT_EQ(boxes.errorReports.size(), 1U);
  EXPECT_THAT(mid_p->calls, IsEmpty());
  for (int step = 1; step <= 59; ++step) form->BitBtn1Click();
  EXPECT_THAT(mid_p->calls, IsEmpty());
  form->BitBtn1Click();
  EXPECT_THAT(mid_p->calls, ElementsAre(Tune("88.mid"), "Play"));
}

}  // namespace
}  // namespace powapon::test
