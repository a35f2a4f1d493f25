// The captions drawn from the caption atlas are the desktop's own pixels: the same stage as the
// desktop's text engine draws, on the story's caption steps and where a caption leaves the stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/qt_bitmap_decoder.h"
#include "desktop/qt_text_engine.h"
#include "scene/caption_table.h"
#include "scene/scene.h"
#include "support/read_bytes.h"
#include "support/scripted_random.h"
#include "tools/make_caption_atlas/caption_atlas.h"
#include "web/atlas_text_engine.h"

namespace powapon::testing {
namespace {

std::vector<std::uint8_t> ReadAtlas() {
  const std::string bytes = ReadBytes(POWAPON_CAPTION_ATLAS).value_or("");
  EXPECT_FALSE(bytes.empty()) << "no caption atlas at " << POWAPON_CAPTION_ATLAS;
  return {bytes.begin(), bytes.end()};
}

// The first pixel where two bitmaps of one size differ, for a readable failure.
std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
  if (a.Width != b.Width || a.Height != b.Height) return "the sizes differ";
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      if (a.At(x, y) != b.At(x, y)) return "first at " + std::to_string(x) + "," + std::to_string(y);
  return "none";
}

class AtlasCaptions : public ::testing::Test {
 protected:
  AtlasTextEngine atlas{ReadAtlas()};
  QtTextEngine desktop;
  QtBitmapDecoder decoder;
};

struct StepCase {
  int step;
  std::vector<int> cycle;  // the random numbers, over and over
};

// A step of each caption's ranges, the caption's jitter at its extremes and between.
const StepCase kSteps[] = {
    {5, {0}},        {9, {6}},     {15, {3, 1, 4, 1, 5, 9, 2, 6}},
    {19, {6, 0}},    {22, {0, 6}}, {27, {2, 7, 1, 8}},
    {29, {5, 3}},    {39, {1}},    {44, {4, 6}},
    {49, {6}},       {53, {2}},    {56, {0}},
    {58, {6, 6, 0}}, {64, {3}},    {75, {5, 0}},
    {90, {1, 6}},    {100, {0}},   {110, {6}},
    {120, {4, 2}},
};

TEST_F(AtlasCaptions, EveryCaptionStepDrawsTheDesktopsStage) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    ScriptedRandom desktopRandom, atlasRandom;
    desktopRandom.SetCycle(c.cycle);
    atlasRandom.SetCycle(c.cycle);
    Scene withDesktop(POWAPON_APP_DIR "/", desktopRandom, desktop, decoder);
    Scene withAtlas(POWAPON_APP_DIR "/", atlasRandom, atlas, decoder);
    for (int press = 0; press < c.step; ++press) {
      withDesktop.BitBtn1Click();
      withAtlas.BitBtn1Click();
    }
    // Each tick draws the caption again, at a jitter of its own.
    for (int tick = 0; tick < 3; ++tick) {
      withDesktop.Timer1Timer();
      withAtlas.Timer1Timer();
      ASSERT_EQ(withAtlas.CaptionShown(), CaptionForStep(c.step).value());
      const Bitmap& expected = withDesktop.cg.CanvasBitmap();
      const Bitmap& actual = withAtlas.cg.CanvasBitmap();
      ASSERT_TRUE(actual.Pixels == expected.Pixels) << "tick " << tick << ": " << FirstDifference(actual, expected);
    }
  }
}

// A stage with a pattern that shows any pixel drawn or left out.
Bitmap Patterned() {
  Bitmap stage(250, 200, clWhite);
  for (int y = 0; y < stage.Height; ++y)
    for (int x = 0; x < stage.Width; ++x) stage.Row(y)[x] = Rgb(x, y, (x * 7 + y * 3) % 256);
  return stage;
}

TEST_F(AtlasCaptions, TextLeavingTheStageIsClippedAsTheDesktopClipsIt) {
  TFont font = make_caption_atlas::CaptionFont();
  font.Color = 0x00123456;  // the top byte is no alpha: both paint opaque
  for (const CaptionRow& row : kCaptionTable) {
    const int w = desktop.TextWidth(font, row.Text);
    ASSERT_EQ(atlas.TextWidth(font, row.Text), w) << row.Text;
    struct Place {
      const char* where;
      int x, y;
    };
    const Place places[] = {
        {"across the left edge", -w / 2, 180},   {"across the right edge", 250 - w / 2, 185},
        {"across the top edge", 40, -7},         {"across the bottom edge", 0, 192},
        {"over the top left corner", -9, -11},   {"over the bottom right corner", 249 - w + 13, 195},
        {"wholly off to the left", -w - 1, 100}, {"wholly below", 10, 200},
        {"on the last column", 249, 0},          {"inside the stage", 20, 30},
    };
    for (const Place& place : places) {
      for (const TBrush brush : {TBrush{Rgb(200, 10, 10), TBrushStyle::bsSolid},
                                 TBrush{0x00FEDCBA, TBrushStyle::bsClear}, TBrush{0x00FEDCBA, TBrushStyle::bsSolid}}) {
        SCOPED_TRACE(std::string(row.Text) + " " + place.where);
        Bitmap expected = Patterned(), actual = Patterned();
        desktop.TextOut(expected, place.x, place.y, row.Text, font, brush);
        atlas.TextOut(actual, place.x, place.y, row.Text, font, brush);
        ASSERT_TRUE(actual.Pixels == expected.Pixels) << FirstDifference(actual, expected);
      }
    }
  }
}

}  // namespace
}  // namespace powapon::testing
