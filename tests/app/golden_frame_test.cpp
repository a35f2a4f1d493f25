// The whole stage after a scripted run, compared pixel for pixel with a checked-in picture: the
// title loop, twenty presses, the frame with its caption, and a shake frame that stretches part of
// it over the stage. The caption is drawn by the tests' text engine, as boxes that are the same on
// every machine; what the real fonts draw is checked in the platform's tests. Random numbers are a fixed sequence. On a
// mismatch the frame drawn is written beside the golden one as ".actual.png"; once it has been
// looked at and found right, it takes the golden one's place.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <string>

#include "program_fixture.h"
#include "support/bmp_writer.h"

namespace powapon::testing {
namespace {

const std::string kGolden = std::string(POWAPON_GOLDEN_DIR) + "/stage_after_story.png";

// A picture the jitter and the shake show on: the test colour of its file, a darker band across
// and down at a place of its own, and a white border on the left and at the top.
Bitmap Patterned(std::string_view literal, int index) {
  const TColor base = PictureColour(literal);
  const TColor dark = base & 0xFF7F7F7Fu;
  Bitmap picture(50, 40, base);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 50; ++x) {
      if (x == 0 || y == 0) {
        picture.Row(y)[x] = clWhite;
      } else if ((x >= 8 + index && x < 14 + index) || (y >= 5 + index % 20 && y < 9 + index % 20)) {
        picture.Row(y)[x] = dark;
      }
    }
  }
  return picture;
}

QImage ToImage(const Bitmap& stage) {
  QImage image(stage.Width, stage.Height, QImage::Format_RGB32);
  for (int y = 0; y < stage.Height; ++y)
    for (int x = 0; x < stage.Width; ++x) image.setPixel(x, y, stage.At(x, y));
  return image;
}

using GoldenFrame = ProgramTest;

TEST_F(GoldenFrame, StageAfterTitleTicksPressesACaptionAndAShake) {
  int index = 0;
  for (const auto* list : {&kTitlePictures, &kStoryPictures})
    for (std::string_view literal : *list) WriteBmp(PathOf(std::string(literal)), Patterned(literal, index++));
  random.SetCycle({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3, 3, 8, 3, 2, 7, 9, 5});

  ASSERT_TRUE(unit1.FormCreate());
  for (int tick = 0; tick < 5; ++tick) unit1.Timer3Timer();
  for (int press = 0; press < 20; ++press) unit1.BitBtn1Click();  // step 20: a shake armed
  for (int tick = 0; tick < 3; ++tick) unit1.Timer2Timer();
  for (int press = 0; press < 2; ++press) unit1.BitBtn1Click();  // step 22: "むにゃららんっににに!!"
  unit1.Timer1Timer();
  // Wide and not mirrored: Random(2), then Bottom, Right, Top, Left; the caption's rows included.
  random.Queue({1, 199, 249, 20, 10});
  unit1.Timer2Timer();
  ASSERT_TRUE(boxes.shown.empty());

  const QImage actual = ToImage(unit1.scene.cg.CanvasBitmap());
  const std::string actualPath = kGolden.substr(0, kGolden.size() - 4) + ".actual.png";
  const QImage golden = QImage(QString::fromStdString(kGolden)).convertToFormat(QImage::Format_RGB32);
  if (golden != actual) {
    actual.save(QString::fromStdString(actualPath));
    int differing = 0;
    if (golden.size() == actual.size()) {
      for (int y = 0; y < golden.height(); ++y)
        for (int x = 0; x < golden.width(); ++x) differing += golden.pixel(x, y) != actual.pixel(x, y);
    }
    FAIL() << differing << " pixels differ from " << kGolden << " (or it is missing); the frame drawn is in "
           << actualPath;
  }
  std::remove(actualPath.c_str());
}

}  // namespace
}  // namespace powapon::testing
