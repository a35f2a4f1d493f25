// What assistive technology learns of the stage: a picture named after the caption it shows. The
// announcements themselves need a desktop's accessibility bus: the whole-program tests hear them.
#include <gtest/gtest.h>

#include <QAccessible>

#include "desktop/stage_view.h"
#include "program_fixture.h"

namespace powapon::testing {
namespace {

using StageAccessibility = ProgramTest;

TEST_F(StageAccessibility, TheStageIsAPictureNamedAfterTheCaptionOnItsLastFrame) {
  TForm1& f = MakeForm();
  QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(f.cg);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->role(), QAccessible::Graphic);
  const auto name = [&] { return stage->text(QAccessible::Name).toStdString(); };
  EXPECT_EQ(name(), "ステージ");

  for (int i = 0; i < 15; ++i) f.BitBtn1Click();
  EXPECT_EQ(name(), "ステージ") << "named before the caption was drawn";
  f.Timer1Timer();
  EXPECT_EQ(name(), "ピンクと青がこーなって");

  for (int i = 0; i < 5; ++i) f.BitBtn1Click();
  f.Timer1Timer();
  EXPECT_EQ(name(), "ステージ");
}

}  // namespace
}  // namespace powapon::testing
