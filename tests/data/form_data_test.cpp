/*
 * Runs the real window against data files in a temporary folder and checks what start-up and
 * closing do with them. The fixture hands each form a recorder for message boxes, a player that
 * notes file names and a random source fixed at 0, and the tests read those records afterwards.
 * Create loads the data files, so it comes before show and close; close saves my.dat and refuses
 * to end when the save fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "data_test_support.h"

namespace powapon {
namespace {

const std::string kShippedDat = std::string(POWAPON_APP_DIR) + "/dat";

class RecordingBoxes final : public MessageBoxes {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowErrorReport(const std::string& message) override { errors.push_back(message); }
  std::vector<std::string> messages;
  std::vector<std::string> errors;
};

// The form owns the player, so the names go into a vector of the fixture, which is still there
// once the form is gone.
class RecordingPlayer final : public TMediaPlayer {
 public:
  explicit RecordingPlayer(std::vector<std::string>& opened) : opened_(opened) {}
  void Open() override { opened_.push_back(FileName); }
  void Play() override {}
  void Stop() override {}

 private:
  std::vector<std::string>& opened_;
};

class FixedRandom final : public RandomSource {
 public:
  int Random(int) override { return 0; }
  void Randomize() override {}
};

// The window with its data files in a folder of its own, message boxes and tunes recorded.
class FormData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "form_data_test";
    static char* argv[] = {name, nullptr};
    // Widgets need one QApplication for the whole process; it is never deleted, and argc and argv
    // are static because it keeps referring to them.
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  std::unique_ptr<TForm1> NewForm() {
    return std::make_unique<TForm1>(
        FormParts{folder_.ProgramFolder(), &random_, &boxes_, std::make_unique<RecordingPlayer>(opened_)});
  }

  void CopyShippedFiles() {
    std::filesystem::copy_file(kShippedDat + "/my.dat", folder_.MyDat());
    std::filesystem::copy_file(kShippedDat + "/name.dat", folder_.NameDat());
  }

  test::ProgramFolderFixture folder_;
  FixedRandom random_;
  RecordingBoxes boxes_;
  std::vector<std::string> opened_;
};

TEST_F(FormData, AMissingProfileIsReportedAndStartUpStopsBeforeTheTune) {
  auto form = NewForm();
  form->Create();
  ASSERT_FALSE(boxes_.errors.empty());
  EXPECT_EQ(boxes_.errors.front(), "ﾌｧｲﾙが見つかりません");
  EXPECT_EQ(boxes_.errors.size(), 1u) << "no picture was loaded after the failure";
  EXPECT_TRUE(opened_.empty()) << "no tune started";
}

TEST_F(FormData, RunningAndClosingTwiceKeepsTheProfileByteForByte) {
  CopyShippedFiles();
  const auto shipped = test::ReadBytes(folder_.MyDat());
  for (int run = 0; run < 2; ++run) {
    auto form = NewForm();
    form->Create();
    ASSERT_FALSE(opened_.empty()) << "the tune starts once the data files are read";
    EXPECT_EQ(form->data().NameList[0], "\x82\xDB\x82\xED\x82\xDB\x82\xF1");  // "ぽわぽん", the first shipped name
    form->show();
    EXPECT_TRUE(form->close());
    // The second run loads what the first one saved, so a save that changes a byte shows up in
    // either run.
    EXPECT_EQ(test::ReadBytes(folder_.MyDat()), shipped) << "run " << run;
  }
}

TEST_F(FormData, AFailedSaveIsReportedAfterTheClosingMessageAndKeepsTheWindowOpen) {
  CopyShippedFiles();
  auto form = NewForm();
  form->Create();
  // Drops whatever Create reported, so the single error counted below comes from the close.
  boxes_.errors.clear();
  ::chmod(folder_.MyDat().c_str(), 0444);
  form->show();
  EXPECT_FALSE(form->close());
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(boxes_.messages.size(), 1u) << "the closing message came first";
  ASSERT_EQ(boxes_.errors.size(), 1u);
  EXPECT_EQ(boxes_.errors[0], "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
  // Once the file may be written again, the next close saves and ends.
  ::chmod(folder_.MyDat().c_str(), 0644);
  EXPECT_TRUE(form->close());
  // messages is not cleared in between, so the second closing message makes two.
  EXPECT_EQ(boxes_.messages.size(), 2u);
}

}  // namespace
}  // namespace powapon
