/*
 * Follows a picture from its text source to a bitmap file: first what the parser makes of good and
 * broken sources, then whether the encoder's bytes come back unchanged through the program's Qt
 * decoder.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/qt_bitmap_decoder.h"
#include "tools/make_picture/bmp_writer.h"
#include "tools/make_picture/pixel_map.h"

namespace powapon::testing {
namespace {

using powapon::make_picture::EncodeBmp;
using powapon::make_picture::ParsePixelMap;
using powapon::make_picture::PixelMap;
using powapon::make_picture::SourceError;

TEST(PixelMapSource, ReadsPaletteAndRows) {
  const PixelMap map = ParsePixelMap(
      "# a comment\n"
      "palette\n"
      "K #3B2340 outline\n"
      "  p #ffc4df light pink  \n"
      ". none see-through\n"
      "pixels\n"
      "Kp.\r\n"
      "ppK\n"
      "\n");
  // The first row ends in "\r\n" and still counts three pixels, so the carriage return is no part
  // of the row.
  EXPECT_EQ(map.Width, 3);
  EXPECT_EQ(map.Height, 2);
  // Colours are held as alpha, red, green, blue with full alpha: #3B2340 becomes 0xFF3B2340. The
  // next one is written in small letters and reads the same way.
  EXPECT_EQ(map.At(0, 0), 0xFF3B2340u);
  EXPECT_EQ(map.At(1, 0), 0xFFFFC4DFu);
  EXPECT_EQ(map.At(2, 0), powapon::make_picture::kTransparent);
  // At takes the column first: column 2 of row 1 is the K that ends "ppK".
  EXPECT_EQ(map.At(2, 1), 0xFF3B2340u);
  // The see-through entry counts as a colour too.
  EXPECT_EQ(map.ColourCount, 3);
  EXPECT_TRUE(map.HasTransparency);
}

TEST(PixelMapSource, RefusesBrokenSourcesNamingTheLine) {
  struct Case {
    const char* what;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"character not in the palette", "palette\nK #000000 ink\npixels\nKK\nKx\n", "line 5: 'x' is not in the palette"},
      {"row of another width", "palette\nK #000000 ink\npixels\nKK\nKKK\n", "line 5: row is 3 pixels wide"},
      {"colour not #RRGGBB", "palette\nK #00000 ink\npixels\nK\n", "line 2: a palette colour is written"},
      {"colour digit not hex", "palette\nK #00000g ink\npixels\nK\n", "line 2: a palette colour is written"},
      {"colour without a name", "palette\nK #000000\npixels\nK\n", "line 2: a palette colour needs a name"},
      {"character twice", "palette\nK #000000 ink\nK #FFFFFF paper\npixels\nK\n",
       "line 3: 'K' is in the palette twice"},
      {"more than one character", "palette\nKK #000000 ink\npixels\nK\n", "line 2: a palette line starts"},
      {"blank line between rows", "palette\nK #000000 ink\npixels\nK\n\nK\n", "line 6: a blank line inside the pixels"},
      {"pixels before the palette", "pixels\nK\n", "line 1: \"pixels\" comes after the palette"},
      {"text before the palette", "hello\npalette\n", "line 1: the source starts with \"palette\""},
      {"no rows", "palette\nK #000000 ink\npixels\n", "the source has no pixels"},
      {"no pixels section", "palette\nK #000000 ink\n", "the source has no pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ParsePixelMap(c.source);
      ADD_FAILURE() << "no error";
    } catch (const SourceError& error) {
      // rfind from position 0 matches only at the start, so the line number is checked while the
      // message may go on after the expected part.
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

// The bitmap is read back by the program's own loader: rows bottom-up, padding after odd widths,
// blue-green-red byte order and the header sizes must all be right for the pixels to match.
TEST(BmpWriter, ProgramReadsBackEveryPixel) {
  // Rows are padded to a multiple of four bytes. At three bytes a pixel, widths 3, 50, 1 and 4
  // need 3, 2, 1 and 0 bytes of padding, so every amount occurs.
  for (const auto& [width, height] : {std::pair{3, 2}, std::pair{50, 40}, std::pair{1, 1}, std::pair{4, 3}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    PixelMap map;
    map.Width = width;
    map.Height = height;
    // The step differs for red, green and blue, so swapped bytes or shifted rows show up: pixel 0
    // is 0x123456, pixel 1 is 0x13375B. In the 50x40 picture the sum outgrows 24 bits, but the OR
    // keeps alpha at 0xFF.
    for (int i = 0; i < width * height; ++i) map.Pixels.push_back(0xFF000000u | std::uint32_t(i * 0x010305 + 0x123456));
    const auto bytes = EncodeBmp(map);
    // The two headers take 14 and 40 bytes; the reads below rely on them being there.
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // The file's own size, stored lowest byte first.
    EXPECT_EQ(bytes[2] | bytes[3] << 8 | bytes[4] << 16 | bytes[5] << 24, int(bytes.size()));
    const auto decoded = QtBitmapDecoder().Decode(bytes);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->Width, width);
    ASSERT_EQ(decoded->Height, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(decoded->At(x, y), map.At(x, y)) << x << "," << y;
  }
}

TEST(BmpWriter, RefusesTransparentPixels) {
  const PixelMap map = ParsePixelMap("palette\n. none see-through\nK #000000 ink\npixels\nK.\n");
  // The parser takes the see-through pixel; it is the encoder that refuses it.
  EXPECT_THROW(EncodeBmp(map), SourceError);
}

}  // namespace
}  // namespace powapon::testing
