/*
 * Drives a real TForm1 from construction to closing, with the boxes, the tune and the random
 * numbers recorded by the FormTest fixture. A test builds the window with MakeForm and, where it
 * needs the start-up work, calls Create before show. Tests that watch the timers let the event
 * loop run in real time, either directly or while a recorded box stays open.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/bit_btn.h"
#include "app/form_texts.h"
#include "app/stage_view.h"
#include "form_fixture.h"

namespace powapon::testing {
namespace {

class FormLifecycleTest : public FormTest {
 protected:
  // The title loop draws random numbers at moments a test cannot foresee, so a default answers
  // them instead of a queue.
  FormLifecycleTest() { random.SetDefault(0); }
};

TEST_F(FormLifecycleTest, TheWindowIsLaidOutAsTheDialogItIs) {
  // Create is not called here: the constructor alone must give the layout and the timer intervals.
  TForm1& f = MakeForm();
  EXPECT_EQ(f.windowTitle().toStdString(), "ヌカペム ver1.0 ﾎﾛﾀ･ｻﾞﾝﾊﾟ");
  // The place is the frame's, the size the client area's.
  EXPECT_EQ(f.pos(), QPoint(277, 128));
  EXPECT_EQ(f.size(), QSize(251, 239));
  // Equal limits keep the user from resizing the window.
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

TEST_F(FormLifecycleTest, StartUpSeedsThenStartsTheTuneThenLoadsTheFourTitlePictures) {
  TForm1& f = MakeForm();
  f.Create();
  EXPECT_EQ(random.randomized, 1);
  EXPECT_TRUE(boxes.shown.empty());
  // ProgramFolder() ends with a slash and the literal begins with one, so the expected path has
  // two in a row.
  EXPECT_EQ(playerLog, (std::vector<std::string>{"Open " + ProgramFolder() + "/dat/uu.mid", "Play"}));
  TImage* titleSlots[] = {&f.scene().bak1, &f.scene().bak2, &f.scene().bak3, &f.scene().bak4};
  // Each title picture is one solid colour, so a single pixel tells which file a slot received.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(titleSlots[i]->Picture()->At(0, 0), kTitleColours[i]) << "bak" << i + 1;
  // Start-up draws nothing: the first title frame is the title loop's.
  EXPECT_FALSE(f.scene().cg.HasPicture());
}

TEST_F(FormLifecycleTest, AMissingTitlePictureStopsTheLoadsAfterItAndIsReportedBeforeTheWindowShows) {
  std::filesystem::remove(folder / "cg" / "t3.bmp");
  TForm1& f = MakeForm();
  f.Create();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "error");
  EXPECT_EQ(boxes.shown[0].text, "ﾌｧｲﾙ " + ProgramFolder() + "/cg/t3.bmp は開けません");
  // Visibility was noted when the box opened, not when this line runs.
  EXPECT_FALSE(boxes.shown[0].formVisible);
  EXPECT_TRUE(f.scene().bak1.HasPicture());
  EXPECT_TRUE(f.scene().bak2.HasPicture());
  EXPECT_FALSE(f.scene().bak3.HasPicture());
  EXPECT_FALSE(f.scene().bak4.HasPicture());
  // The tune was started before the pictures.
  EXPECT_EQ(playerLog.front(), "Open " + ProgramFolder() + "/dat/uu.mid");
}

TEST_F(FormLifecycleTest, TimersDrawIntoTheHiddenStageWhileAStartUpReportIsOpen) {
  std::filesystem::remove(folder / "cg" / "t4.bmp");
  // The open box runs the event loop for 700 ms, room for two ticks of the 300 ms title timer
  // before Create returns.
  boxes.openForMs = 700;
  TForm1& f = MakeForm();
  f.Create();
  EXPECT_FALSE(f.isVisible());
  EXPECT_GE(f.scene().TitleTick, 1);
  EXPECT_TRUE(f.scene().cg.HasPicture());
}

TEST_F(FormLifecycleTest, TheTitleLoopRunsEveryThreeHundredMilliseconds) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  RunFor(1000);
  // 1000 ms hold three intervals of 300 ms; the bounds 2 and 4 allow one tick of slack either way.
  EXPECT_GE(f.scene().TitleTick, 2);
  EXPECT_LE(f.scene().TitleTick, 4);
}

TEST_F(FormLifecycleTest, AClickOnTheStageShowsTheCreditsInFourLines) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  QTest::mouseClick(f.cg, Qt::LeftButton, {}, QPoint(100, 100));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, "message");
  // Carriage returns part the lines, and the doubled one leaves the third of the four empty.
  EXPECT_EQ(boxes.shown[0].text, "つくった人:ミモルテン／ポコラ\r原案・音楽:ＺＵＲＯＭＩ\r\rBY ホロタ・ザンパ");
}

TEST_F(FormLifecycleTest, TheStageKeepsAnimatingBehindAnOpenBox) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  boxes.openForMs = 700;
  int ticksWhileOpen = 0;
  // Runs as the box opens. Storing the count negated and adding the later count leaves the ticks
  // in between: 1 at opening and 3 at closing give 2.
  boxes.whileOpen = [&] { ticksWhileOpen = -f.scene().TitleTick; };
  f.cgClick();
  ticksWhileOpen += f.scene().TitleTick;
  EXPECT_GE(ticksWhileOpen, 1);
}

struct KeyCase {
  const char* name;
  Qt::Key key;
};

// WithParamInterface adds the parameter without a second Test base class, which TestWithParam
// would bring in beside the fixture.
class ButtonKeyTest : public FormLifecycleTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKeyTest, PressesTheButtonRightAfterStart) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  f.activateWindow();
  // Keyboard focus belongs to the active window, so without this wait focusWidget() could still be
  // null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EXPECT_EQ(QApplication::focusWidget(), f.BitBtn1);
  // keyClick sends both press and release; a push button counts Space as a click on the release.
  QTest::keyClick(QApplication::focusWidget(), GetParam().key);
  EXPECT_EQ(f.scene().StepCount, 1);
  EXPECT_FALSE(f.Timer3->isActive());
}

// The last argument names each test after its key, so the names must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, ButtonKeyTest,
                         ::testing::Values(KeyCase{"Enter", Qt::Key_Return}, KeyCase{"KeypadEnter", Qt::Key_Enter},
                                           KeyCase{"Space", Qt::Key_Space}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(FormLifecycleTest, ClosingShowsTheClosingMessageThatRandomSixPicksThenCloses) {
  for (int pick = 0; pick < 6; ++pick) {
    // Each pick gets a fresh window; MakeForm builds it before the previous, closed one is
    // destroyed.
    TForm1& f = MakeForm();
    f.Create();
    f.show();
    boxes.shown.clear();
    // The event loop does not run between here and close(), so no title tick can take the queued
    // pick, and the next entry in asked is the closing draw.
    random.Queue({pick});
    const std::size_t asked = random.asked.size();
    EXPECT_TRUE(f.close());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, kClosingMessages[pick]);
    EXPECT_TRUE(boxes.shown[0].formVisible) << "the window stays until the message is closed";
    EXPECT_EQ(random.asked.at(asked), 6);
    EXPECT_FALSE(f.isVisible());
  }
}

TEST_F(FormLifecycleTest, AnEndNoticeWhileTheClosingMessageIsOpenEndsWithoutTheSave) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  // Called from inside the box, so the session ends before the closing code gets control back.
  boxes.whileOpen = [&] { f.EndSession(); };
  f.close();
  EXPECT_TRUE(f.SessionEnded());
  // The fixture created my.dat without any bytes, so a size of 0 shows that closing saved nothing.
  EXPECT_EQ(std::filesystem::file_size(folder / "dat" / "my.dat"), 0u) << "the profile was written";
}

}  // namespace
}  // namespace powapon::testing
