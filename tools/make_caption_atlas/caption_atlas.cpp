/*
 * Turns texts into a byte table of one-bit glyph pictures with their measurements. CaptionFont
 * finds the font by letting DrawCaption run against an engine that only records. MakeCaptionAtlas
 * then has Measure draw each text twice, in different colours and over different brushes, and
 * compare the results pixel by pixel. A text that fails a check throws, so no partial atlas is
 * returned.
 */
#include "tools/make_caption_atlas/caption_atlas.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "scene/caption.h"
#include "scene/image.h"

namespace powapon::make_caption_atlas {
namespace {

// Room around the text on the scratch bitmap, far more than any glyph reaches out of its cell.
constexpr int kMargin = 64;

// Takes the font DrawCaption measures with and draws nothing.
class FontRecorder final : public TextEngine {
 public:
  TFont font;
  int TextWidth(const TFont& f, std::string_view) override {
    font = f;
    return 0;
  }
  void TextOut(Bitmap&, int, int, std::string_view, const TFont&, const TBrush&) override {}
};

class NoRandom final : public RandomSource {
 public:
  // A fixed 0 keeps the recording run the same each time.
  int Random(int) override { return 0; }
  void Randomize() override {}
};

// The ink box is relative to the text's corner, not the bitmap's, so inkLeft and inkTop can be
// negative when a glyph reaches out of its cell.
struct Drawn {
  int width = 0;
  int cellHeight = 0;
  int inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
  std::vector<bool> ink;  // inkHeight rows of inkWidth
};

std::runtime_error Refused(std::string_view text, const std::string& why) {
  return std::runtime_error("\"" + std::string(text) + "\": " + why);
}

// The text drawn at (kMargin, kMargin) on a bitmap of background, in ink, with brush.
Bitmap Draw(TextEngine& engine, const TFont& font, std::string_view text, int width, TColor background, TColor ink,
            TBrush brush) {
  Bitmap bitmap(width + 2 * kMargin, 3 * kMargin, background);
  TFont coloured = font;
  coloured.Color = ink;
  engine.TextOut(bitmap, kMargin, kMargin, text, coloured, brush);
  return bitmap;
}

Drawn Measure(TextEngine& engine, const TFont& font, std::string_view text) {
  Drawn d;
  d.width = engine.TextWidth(font, text);
  if (d.width <= 0) throw Refused(text, "has no width");

  // Over a clear brush, every pixel drawn is ink and must be in the ink's colour.
  constexpr TColor kBackground = Rgb(16, 32, 48), kInk = Rgb(240, 224, 208);
  const Bitmap clear = Draw(engine, font, text, d.width, kBackground, kInk, {clBlack, TBrushStyle::bsClear});
  // The box starts inside out. A text without ink, such as blanks, leaves it so: the ink sizes
  // stay 0 and the loop that collects ink does not run.
  int left = clear.Width, top = clear.Height, right = -1, bottom = -1;
  for (int y = 0; y < clear.Height; ++y) {
    for (int x = 0; x < clear.Width; ++x) {
      const TColor c = clear.At(x, y);
      if (c == kBackground) continue;
      if (c != kInk) throw Refused(text, "is not drawn in one colour (antialiased?)");
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  // Ink on the outermost pixels may have been cut off there, so its true extent would be unknown.
  if (right >= 0) {
    if (left == 0 || top == 0 || right == clear.Width - 1 || bottom == clear.Height - 1)
      throw Refused(text, "reaches the edge of the scratch bitmap");
    // With ink in columns 62 to 71, inkLeft is 62 - 64 = -2 and inkWidth is 10.
    d.inkLeft = left - kMargin, d.inkTop = top - kMargin;
    d.inkWidth = right - left + 1, d.inkHeight = bottom - top + 1;
  }
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) d.ink.push_back(clear.At(x, y) == kInk);

  // Over a solid brush in other colours: the same ink, and cells that are one rectangle from the
  // text's corner, as wide as the text.
  constexpr TColor kBackground2 = Rgb(208, 224, 240), kInk2 = Rgb(32, 48, 64), kCell = Rgb(112, 128, 144);
  // One bit per pixel can stand for the text only if its shape does not depend on colour or brush,
  // which this second drawing tests.
  const Bitmap solid = Draw(engine, font, text, d.width, kBackground2, kInk2, {kCell, TBrushStyle::bsSolid});
  for (int y = 0; y < solid.Height; ++y) {
    for (int x = 0; x < solid.Width; ++x) {
      const TColor c = solid.At(x, y);
      if ((c == kInk2) != (clear.At(x, y) == kInk)) throw Refused(text, "draws other ink in other colours");
      if (c == kCell) {
        // There is no lower limit to check, as the cell height is what is being measured: a lowest
        // cell pixel at y = 79 gives 79 - 64 + 1 = 16.
        if (x < kMargin || x >= kMargin + d.width || y < kMargin) throw Refused(text, "fills outside its cells");
        d.cellHeight = std::max(d.cellHeight, y - kMargin + 1);
      } else if (c != kInk2 && c != kBackground2) {
        throw Refused(text, "is not drawn in one colour over a solid brush");
      }
    }
  }
  // Ink counts as covered here; only background showing through is a gap.
  for (int y = kMargin; y < kMargin + d.cellHeight; ++y)
    for (int x = kMargin; x < kMargin + d.width; ++x)
      if (solid.At(x, y) == kBackground2) throw Refused(text, "leaves a gap in its cells");
  return d;
}

// Four bytes, lowest first, whatever the machine's own order. Negative values go out in two's
// complement: -2 becomes FE FF FF FF.
void PutInt(std::vector<std::uint8_t>& out, int value) {
  const auto u = std::uint32_t(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(u >> shift));
}

// The length counts bytes, not characters, and no terminator follows.
void PutString(std::vector<std::uint8_t>& out, std::string_view s) {
  PutInt(out, int(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

// The font is caught when DrawCaption measures its text, so it follows whatever DrawCaption sets
// and is not repeated here.
TFont CaptionFont() {
  TImage scratch(250, 200);
  FontRecorder recorder;
  NoRandom random;
  scratch.SetTextEngine(&recorder);
  DrawCaption(scratch.Canvas(), "", random);
  return recorder.font;
}

std::vector<std::uint8_t> MakeCaptionAtlas(TextEngine& engine, const TFont& font,
                                           std::span<const std::string_view> texts) {
  std::vector<std::uint8_t> out{'P', 'W', 'C', 'A', 'T', 'L', 'A', 'S'};
  PutString(out, font.Name);
  PutInt(out, font.Size);
  PutInt(out, int(texts.size()));
  for (std::string_view text : texts) {
    const Drawn d = Measure(engine, font, text);
    PutString(out, text);
    for (int value : {d.width, d.cellHeight, d.inkLeft, d.inkTop, d.inkWidth, d.inkHeight}) PutInt(out, value);
    for (int y = 0; y < d.inkHeight; ++y) {
      // Each row starts on a new byte, with the leftmost pixel in the highest bit. A row 10 pixels
      // wide takes two bytes: pixel 9 is 0x40 of the second, and that byte's low six bits stay 0.
      for (int x = 0; x < d.inkWidth; x += 8) {
        std::uint8_t bits = 0;
        for (int bit = 0; bit < 8 && x + bit < d.inkWidth; ++bit)
          if (d.ink[std::size_t(y) * d.inkWidth + x + bit]) bits |= std::uint8_t(0x80 >> bit);
        out.push_back(bits);
      }
    }
  }
  return out;
}

}  // namespace powapon::make_caption_atlas
