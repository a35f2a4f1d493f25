/*
 * Loads pictures through a RecentPictures, handed to LoadPicture with the slot and the path, and
 * checks that the slot ends up as the file's current bytes say. The fixture rewrites a single
 * file, so the path alone cannot tell two pictures apart. Results are compared with a direct
 * decode of the same bytes or with a known pixel colour.
 */
#include "scene/recent_pictures.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/qt_bitmap_decoder.h"
#include "scene/load_picture.h"
#include "scene/picture_errors.h"
#include "support/bmp_writer.h"
#include "support/temp_folder.h"

namespace powapon::testing {
namespace {

constexpr TColor kRed = Rgb(220, 20, 60);
constexpr TColor kBlue = Rgb(30, 60, 200);

class RecentPicturesTest : public ::testing::Test {
 protected:
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    WriteFile(folder.Path() / "p.bmp", bytes);
    return (folder.Path() / "p.bmp").string();
  }

  TempFolder folder;
  QtBitmapDecoder decoder;
  // Takes the decoder, so it must stay declared after it: members are built in declaration order.
  RecentPictures recent{decoder};
  TImage slot{49, 33};
};

// Guards against a stale picture: a file rewritten between two loads shows its new bytes.
TEST_F(RecentPicturesTest, AFileRewrittenBetweenLoadsGivesItsNewPicture) {
  // Covers the same bytes twice, a new colour at the same size, a new size, and a return to the
  // first bytes.
  const std::vector<std::uint8_t> files[] = {SolidBmp(kRed), SolidBmp(kRed), SolidBmp(kBlue), SolidBmp(kRed, 7, 3),
                                             SolidBmp(kRed)};
  for (const auto& bytes : files) {
    const std::string path = Write(bytes);
    LoadPicture(slot, path, recent);
    const std::optional<Bitmap> expected = decoder.Decode(bytes);
    ASSERT_TRUE(slot.Picture());
    EXPECT_EQ(slot.Picture()->Width, expected->Width);
    EXPECT_EQ(slot.Picture()->Pixels, expected->Pixels);
  }
}

// Guards against a shared picture: drawing on a slot must not change what the next load gives.
TEST_F(RecentPicturesTest, DrawingOnALoadedSlotLeavesTheNextLoadAsTheFileSays) {
  const std::string path = Write(SolidBmp(kRed));
  LoadPicture(slot, path, recent);
  slot.CanvasBitmap().Row(0)[0] = kBlue;
  TImage other{49, 33};
  LoadPicture(other, path, recent);
  EXPECT_EQ(other.Picture()->At(0, 0), kRed);
}

TEST_F(RecentPicturesTest, FailuresAndEmptyFilesFollowThePlainRule) {
  const std::string path = Write(SolidBmp(kRed));
  LoadPicture(slot, path, recent);
  // Four bytes that begin like a bitmap but end before its header does.
  Write({'B', 'M', 0, 0});
  EXPECT_THROW(LoadPicture(slot, path, recent), EInvalidGraphic);
  EXPECT_EQ(slot.Picture()->At(0, 0), kRed);
  EXPECT_THROW(LoadPicture(slot, (folder.Path() / "missing.bmp").string(), recent), EFOpenError);
  Write({});
  LoadPicture(slot, path, recent);
  EXPECT_EQ(slot.Picture()->Width, 0);
}

TEST_F(RecentPicturesTest, KeepsGivingTheRightPicturesPastItsCapacity) {
  for (std::size_t round = 0; round < 2; ++round) {
    // The <= makes one picture more than kCapacity, and the second round asks for the same ones
    // again. Steps of 20 keep red within a byte up to i = 12, which gives 240.
    for (std::size_t i = 0; i <= RecentPictures::kCapacity; ++i) {
      const TColor colour = Rgb(int(i) * 20, 100, 50);
      LoadPicture(slot, Write(SolidBmp(colour)), recent);
      EXPECT_EQ(slot.Picture()->At(0, 0), colour) << "round " << round << ", picture " << i;
    }
  }
}

}  // namespace
}  // namespace powapon::testing
