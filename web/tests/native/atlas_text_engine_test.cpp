// What the atlas's text engine refuses: atlases that are not whole, and texts or fonts it does not
// hold, which it neither measures nor draws.
#include "web/atlas_text_engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/read_bytes.h"
#include "support/scene_fakes.h"
#include "tools/make_caption_atlas/caption_atlas.h"

namespace powapon::testing {
namespace {

std::vector<std::uint8_t> FakeAtlas(std::vector<std::string_view> texts) {
  FakeTextEngine fake;
  return make_caption_atlas::MakeCaptionAtlas(fake, TFont{"F", clBlack, 11}, texts);
}

// The atlas with the 32-bit number at at replaced.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> atlas, std::size_t at, std::int32_t value) {
  for (int i = 0; i < 4; ++i) atlas[at + i] = std::uint8_t(std::uint32_t(value) >> (8 * i));
  return atlas;
}

// Offsets in an atlas of font "F": its name's length, its size, the number of texts, the first
// text's length and, after a text of one byte, its width and ink width.
constexpr std::size_t kNameLength = 8, kSize = 13, kCount = 17, kTextLength = 21, kWidth = 26, kInkWidth = 42;

TEST(AtlasTextEngine, TakesAWholeAtlas) {
  AtlasTextEngine engine(FakeAtlas({"a", "bc"}));
  EXPECT_EQ(engine.TextWidth(TFont{"F", clGray, 11}, "bc"), 20);
}

TEST(AtlasTextEngine, RefusesMalformedAtlases) {
  const std::vector<std::uint8_t> good = FakeAtlas({"a", "bc"});
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  std::vector<std::uint8_t> notAtlas = good;
  notAtlas[0] = 'Q';
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"another magic", notAtlas},
      {"a byte after the last text", longer},
      {"a text twice", FakeAtlas({"a", "a"})},
      {"a negative name length", Patched(good, kNameLength, -1)},
      {"a font size of 0", Patched(good, kSize, 0)},
      {"more texts than it holds", Patched(good, kCount, 3)},
      {"a negative text count", Patched(good, kCount, -1)},
      {"a text longer than the atlas", Patched(good, kTextLength, 1 << 16)},
      {"a negative width", Patched(good, kWidth, -10)},
      {"ink wider than its rows", Patched(good, kInkWidth, 1 << 16)},
  };
  for (const Case& c : cases) EXPECT_THROW(AtlasTextEngine{c.bytes}, std::runtime_error) << c.what;
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_THROW(AtlasTextEngine(std::span(good).first(size)), std::runtime_error) << "cut to " << size << " bytes";
}

TEST(AtlasTextEngine, NeitherMeasuresNorDrawsWhatItDoesNotHold) {
  const std::string atlas = ReadText(POWAPON_CAPTION_ATLAS);
  AtlasTextEngine engine(std::vector<std::uint8_t>(atlas.begin(), atlas.end()));
  const TFont caption = make_caption_atlas::CaptionFont();
  TFont otherSize = caption, otherName = caption;
  otherSize.Size = 9;
  otherName.Name = "IPAGothic";
  struct Case {
    const char* what;
    TFont font;
    std::string_view text;
  };
  const Case cases[] = {
      {"a text of no caption", caption, "ぽわぽん"},
      {"part of a caption", caption, "ぴし"},
      {"the empty text", caption, ""},
      {"a caption at another size", otherSize, "ぴしっ"},
      {"a caption in another font", otherName, "ぴしっ"},
  };
  ASSERT_GT(engine.TextWidth(caption, "ぴしっ"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(engine.TextWidth(c.font, c.text), 0);
    Bitmap stage(250, 200, clGray);
    engine.TextOut(stage, 10, 10, c.text, c.font, TBrush{clWhite, TBrushStyle::bsSolid});
    EXPECT_TRUE(stage.Pixels == Bitmap(250, 200, clGray).Pixels);
  }
}

}  // namespace
}  // namespace powapon::testing
