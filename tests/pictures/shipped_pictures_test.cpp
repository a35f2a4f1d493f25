#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <set>
#include <string>
#include <vector>

#include "desktop/qt_bitmap_decoder.h"
#include "scene/image.h"
#include "scene/load_picture.h"

namespace powapon::testing {
namespace {

const std::string kCgFolder = std::string(POWAPON_APP_DIR) + "/cg/";

Bitmap Load(const std::string& name) {
  TImage slot(49, 33);
  QtBitmapDecoder decoder;
  LoadPicture(slot, kCgFolder + name + ".bmp", decoder);
  EXPECT_TRUE(slot.HasPicture()) << name;
  return slot.HasPicture() ? *slot.Picture() : Bitmap();
}

// Every picture the program reads: a missing or broken one stops start-up or a step of the story.
TEST(ShippedPictures, EveryPictureLoadsAt50x40) {
  for (const char* name :
       {"t1", "t2", "t3", "t4", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "1a", "1b", "1c", "ed1", "ed2"}) {
    SCOPED_TRACE(name);
    const powapon::Bitmap picture = Load(name);
    EXPECT_EQ(picture.Width, 50);
    EXPECT_EQ(picture.Height, 40);
  }
}

// The pictures that take turns on the stage: two equal ones would stop the flip-book.
TEST(ShippedPictures, PicturesShownTogetherDiffer) {
  const std::vector<std::vector<std::string>> shown_together = {
      {"t1", "t2", "t3", "t4"}, {"1", "2"},  {"3", "4", "5"}, {"6", "7", "8"}, {"1", "1a"},
      {"1", "1b", "1c"},        {"9", "10"}, {"ed1", "ed2"},
  };
  for (const auto& group : shown_together) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      for (std::size_t j = i + 1; j < group.size(); ++j) {
        SCOPED_TRACE(group[i] + " and " + group[j]);
        EXPECT_NE(Load(group[i]).Pixels, Load(group[j]).Pixels);
      }
    }
  }
}

// The icon theme sizes are whole-pixel enlargements of the one 32x32, 16-colour drawing, with a
// see-through background.
TEST(ShippedIcon, EverySizeEnlargesTheSameSmallDrawing) {
  const auto path = [](int size) {
    return QString::fromStdString(std::string(POWAPON_ICON_DIR) + "/hicolor/" + std::to_string(size) + "x" +
                                  std::to_string(size) + "/apps/powapon.png");
  };
  const QImage small = QImage(path(32)).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(small.size(), QSize(32, 32));
  std::set<QRgb> colours;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) colours.insert(small.pixel(x, y));
  EXPECT_LE(colours.size(), 16u);
  EXPECT_EQ(qAlpha(small.pixel(0, 31)), 0);

  for (int scale : {2, 4, 8}) {
    SCOPED_TRACE(scale);
    const QImage large = QImage(path(32 * scale)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(large.size(), QSize(32 * scale, 32 * scale));
    int mismatches = 0;
    for (int y = 0; y < large.height(); ++y)
      for (int x = 0; x < large.width(); ++x) mismatches += large.pixel(x, y) != small.pixel(x / scale, y / scale);
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace powapon::testing
