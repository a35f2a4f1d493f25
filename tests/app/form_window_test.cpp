// The window around the unit: its layout, and that each event of its components reaches the
// handler it belongs to. What its timers do in real time is in form_timers_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "desktop/bit_btn.h"
#include "desktop/stage_view.h"
#include "program_fixture.h"

namespace powapon::testing {
namespace {

using Kind = RecordingBoxes::Kind;

using FormWindowTest = ProgramTest;

// Only the constructor has run here, neither Create nor show, so each value below is set while the
// window is being built.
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
  // The button starts where the stage ends, at y 200, and reaches 200 + 37 = 237, two pixels short
  // of the client height of 239.
  EXPECT_EQ(f.BitBtn1->geometry(), QRect(0, 200, 249, 37));
  EXPECT_EQ(f.BitBtn1->text().toStdString(), "なんでもまほう！");
  EXPECT_TRUE(f.BitBtn1->font().bold());
  EXPECT_TRUE(f.BitBtn1->font().italic());
  EXPECT_EQ(f.BitBtn1->font().pixelSize(), 13);
  EXPECT_EQ(f.Timer1->interval(), 150);
  EXPECT_EQ(f.Timer2->interval(), 5);
  EXPECT_EQ(f.Timer3->interval(), 300);
}

// A missing key reads as 0 through toInt(), so a rectangle left out of the table becomes an empty
// one at (0, 0) and fails the comparison.
QRect RectOf(const QJsonValue& rect) {
  return QRect(rect["left"].toInt(), rect["top"].toInt(), rect["width"].toInt(), rect["height"].toInt());
}

// The web edition's page builds its window from the table the build writes for it.
TEST_F(FormWindowTest, ThePageIsGivenTheWindowAsThisOneIsLaidOut) {
  QFile file(QStringLiteral(POWAPON_FORM_JSON));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << POWAPON_FORM_JSON;
  QJsonParseError error;
  const QJsonObject page = QJsonDocument::fromJson(file.readAll(), &error).object();
  // A table that does not parse gives an empty object; stopping here keeps that from showing up as
  // a string of mismatches below.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

  TForm1& f = MakeForm();
  EXPECT_EQ(page["caption"].toString(), f.windowTitle());
  EXPECT_EQ(page["applicationTitle"].toString().toStdString(), "ぽわぽん");
  EXPECT_EQ(page["buttonCaption"].toString(), f.BitBtn1->text());
  EXPECT_EQ(page["stageName"].toString(), f.cg->accessibleName());
  EXPECT_EQ(QPoint(page["left"].toInt(), page["top"].toInt()), f.pos());
  EXPECT_EQ(QSize(page["client"]["width"].toInt(), page["client"]["height"].toInt()), f.size());
  EXPECT_EQ(RectOf(page["stage"]), f.cg->geometry());
  EXPECT_EQ(RectOf(page["button"]), f.BitBtn1->geometry());
  const QJsonValue font = page["buttonFont"];
  EXPECT_EQ(font["pixelSize"].toInt(), f.BitBtn1->font().pixelSize());
  EXPECT_EQ(font["bold"].toBool(), f.BitBtn1->font().bold());
  EXPECT_EQ(font["italic"].toBool(), f.BitBtn1->font().italic());
}

TEST_F(FormWindowTest, AClickOnTheStageShowsTheCredits) {
  TForm1& f = MakeForm();
  f.Create();
  f.show();
  QTest::mouseClick(f.cg, Qt::LeftButton, {}, QPoint(100, 100));
  // Exactly one box also shows that Create reported nothing: the fixture's empty data files read
  // without error.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].kind, Kind::Message);
  // substr counts bytes: the four characters take three bytes each in UTF-8, hence 12.
  EXPECT_EQ(boxes.shown[0].text.substr(0, 12), "つくった");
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
  // Qt gives a focus widget only to an active window, so the key would have no receiver before
  // this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EXPECT_EQ(QApplication::focusWidget(), f.BitBtn1);
  // The key goes to whatever holds the focus, not to BitBtn1 by name, so the button must have it
  // without a click.
  QTest::keyClick(QApplication::focusWidget(), GetParam().key);
  EXPECT_EQ(f.scene().StepCount, 1);
  EXPECT_FALSE(f.Timer3->isActive());
}

// The name becomes the test's suffix, so the names must differ and hold no spaces.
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
  // Set after Create, so only a box opened by a close request can write the flag.
  boxes.WhileOpen = [&] { visibleWhileOpen = f.isVisible(); };
  ::chmod(PathOf("/dat/my.dat").c_str(), 0444);
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(visibleWhileOpen);
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.Closed());
  ::chmod(PathOf("/dat/my.dat").c_str(), 0644);
  // The same window is asked again: the failed attempt must leave it able to save and close.
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(f.Closed());
}

// The music's reports reach the unit, which is told whether the window is visible.
TEST_F(FormWindowTest, ATuneRepeatsWhileTheWindowIsShown) {
  TForm1& f = MakeForm();
  f.Create();
  // This goes through the window's own player, not the fixture's mid_p, which is wired to unit1.
  formPlayer->Deliver(TMPNotifyValues::nvSuccessful);
  // Both calls come from Create; a repeat adds exactly one, as the count of 3 below shows.
  EXPECT_EQ(formPlayer->calls.size(), 2U) << "repeated while the window was hidden";
  f.show();
  formPlayer->Deliver(TMPNotifyValues::nvSuccessful);
  EXPECT_EQ(formPlayer->calls.size(), 3U);
}

}  // namespace
}  // namespace powapon::testing
