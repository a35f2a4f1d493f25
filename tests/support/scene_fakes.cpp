/*
 * Stands in for real fonts with fixed-width cells, so that measured widths and drawn pixels follow
 * from the character count alone. Measuring and drawing share that count, which keeps the two in
 * agreement.
 */
#include "support/scene_fakes.h"

namespace powapon::testing {
namespace {

int Characters(std::string_view text) {
  int characters = 0;
  // Skips UTF-8 continuation bytes (10xxxxxx), so a three-byte kana counts as one character.
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

void Put(Bitmap& bitmap, int x, int y, TColor colour) {
  if (bitmap.Contains(x, y)) bitmap.Row(y)[x] = colour;
}

}  // namespace

TColor SlotColour(const TImage& slot) {
  const Bitmap* picture = slot.Picture();
  return picture != nullptr && picture->Width > 0 ? picture->At(0, 0) : 0;
}

int FakeTextEngine::TextWidth(const TFont& font, std::string_view text) {
  MeasuredWith.push_back(font);
  return Characters(text) * PerCharacter;
}

void FakeTextEngine::TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font,
                             const TBrush& brush) {
  // Recorded before any pixel is drawn; a bitmap too small to contain the point gives 0.
  Outputs.push_back({x, y, std::string(text), font, brush, bitmap.Contains(125, 100) ? bitmap.At(125, 100) : 0});
  const int height = PointsToPixels(font.Size) + 3;
  for (int cell = 0; cell < Characters(text); ++cell) {
    const int left = x + cell * PerCharacter;
    for (int dy = 0; dy < height; ++dy) {
      for (int dx = 0; dx < PerCharacter; ++dx) {
        // Only the outline is drawn: at 10 pixels per character its sides are columns 1 and 8.
        const bool box = dx >= 1 && dx <= PerCharacter - 2 && dy >= 1 && dy <= height - 2 &&
                         (dx == 1 || dx == PerCharacter - 2 || dy == 1 || dy == height - 2);
        if (box) {
          Put(bitmap, left + dx, y + dy, font.Color);
        } else if (brush.Style == TBrushStyle::bsSolid) {
          // Without a solid brush, the pixels off the outline keep what was there.
          Put(bitmap, left + dx, y + dy, brush.Color);
        }
      }
    }
  }
}

}  // namespace powapon::testing
