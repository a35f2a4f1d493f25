// The picture-loading rule with the toolkit's decoder: the depths it reads, and the bytes it refuses.
#include "desktop/qt_bitmap_decoder.h"

#include <gtest/gtest.h>

#include "scene/load_picture.h"
#include "scene/picture_errors.h"
#include "support/bmp_writer.h"
#include "support/load_picture_fixture.h"

namespace powapon::testing {
namespace {

// The picture that must survive a failed load is blue, and most of the damaged files start from a
// red one, so one pixel tells which of them the slot holds.
constexpr TColor kRed = Rgb(220, 20, 60);
constexpr TColor kBlue = Rgb(30, 60, 200);

// A picture with a different colour in each corner, so flips and offsets show.
Bitmap Corners() {
  // A row of 50 pixels takes 150 bytes at 24 bits and is padded to 152 in a BMP file, so a reader
  // that forgets the padding shifts the rows.
  Bitmap b(50, 40, Rgb(10, 200, 10));
  b.Row(0)[0] = kRed;
  b.Row(0)[49] = kBlue;
  b.Row(39)[0] = Rgb(250, 250, 0);
  b.Row(39)[49] = Rgb(0, 0, 0);
  return b;
}

using LoadPictureTest = LoadPictureFixture<QtBitmapDecoder>;

TEST_F(LoadPictureTest, ReadsEveryCommonDepthWithItsExactColours) {
  // The five colours of Corners() fit an 8-bit palette, so that depth can be held to exact
  // equality too.
  for (const BmpOptions options : {BmpOptions{8}, BmpOptions{24}, BmpOptions{32}, BmpOptions{24, true}}) {
    Load(Write("p.bmp", MakeBmp(Corners(), options)));
    ASSERT_TRUE(slot.HasPicture());
    EXPECT_EQ(slot.Picture()->Pixels, Corners().Pixels)
        << options.BitsPerPixel << " bits, top-down " << options.TopDown;
  }
}

TEST_F(LoadPictureTest, ThirtyTwoBitPicturesAreOpaqueWhateverTheirAlpha) {
  // The fourth byte of each pixel is 0 here, which would mean fully transparent if it were read as
  // alpha.
  Load(Write("p.bmp", MakeBmp(Corners(), {32, false, 0x00})));
  EXPECT_EQ(slot.Picture()->Pixels, Corners().Pixels);
}

struct BadBytes {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

void PrintTo(const BadBytes& c, std::ostream* os) { *os << c.name; }

// Overwrites bytes in place and keeps the length, so at plus the size of with must stay within the
// file. Multi-byte fields are given low byte first.
std::vector<std::uint8_t> Patched(std::size_t at, std::vector<std::uint8_t> with) {
  std::vector<std::uint8_t> bytes = SolidBmp(kRed);
  std::copy(with.begin(), with.end(), bytes.begin() + std::ptrdiff_t(at));
  return bytes;
}

// The header stays as it was and so describes 10 bytes more than the file holds.
std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> bytes = SolidBmp(kRed);
  bytes.resize(bytes.size() - 10);
  return bytes;
}

// The fixture already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class InvalidBitmapTest : public LoadPictureTest, public ::testing::WithParamInterface<BadBytes> {};

TEST_P(InvalidBitmapTest, FailsAsAnInvalidBitmapAndKeepsThePicture) {
  Load(Write("good.bmp", SolidBmp(kBlue)));
  try {
    Load(Write("bad.bmp", GetParam().bytes));
    // Reached only when the load raised nothing. An exception of another type passes the handler
    // and fails the test as well.
    FAIL() << "no error";
  } catch (const EInvalidGraphic& error) {
    EXPECT_STREQ(error.what(), "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です");
  }
  EXPECT_EQ(slot.Picture()->At(0, 0), kBlue);
}

// The offsets are those of the BMP headers. AbsurdWidth is 0x7FFFFFFF, the largest signed 32-bit
// number; AbsurdHeight is the smallest, -2147483648, which cannot be negated in 32 bits as a
// top-down height would be. HeaderOnly stops after 14 bytes although it puts the pixels at 54.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidBitmapTest,
                         ::testing::Values(BadBytes{"NotBM", Patched(0, {'P', 'N'})},
                                           BadBytes{"Text", {'h', 'e', 'l', 'l', 'o'}},
                                           BadBytes{"HeaderOnly", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0}},
                                           BadBytes{"PixelsCutShort", CutShort()},
                                           BadBytes{"UnknownHeaderSize", Patched(14, {99, 0, 0, 0})},
                                           BadBytes{"ZeroWidth", Patched(18, {0, 0, 0, 0})},
                                           BadBytes{"AbsurdWidth", Patched(18, {0xFF, 0xFF, 0xFF, 0x7F})},
                                           BadBytes{"AbsurdHeight", Patched(22, {0x00, 0x00, 0x00, 0x80})},
                                           BadBytes{"OddDepth", Patched(28, {7, 0})},
                                           BadBytes{"UnknownCompression", Patched(30, {9, 0, 0, 0})},
                                           BadBytes{"PixelsBeyondTheFile", Patched(10, {0xFF, 0xFF, 0, 0})}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace powapon::testing
