#pragma once

#include <string>
#include <string_view>

#include "scene/bitmap.h"

namespace powapon {

struct TFont {
  std::string Name = "IPAPGothic";
  TColor Color = clBlack;
  int Size = 9;  // points
};

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

// Measures and draws text; the toolkit's fonts sit behind it. Texts are UTF-8.
class TextEngine {
 public:
  virtual ~TextEngine() = default;
  // The width in pixels of text in font.
  virtual int TextWidth(const TFont& font, std::string_view text) = 0;
  // Draws text with the top left corner of its first character cell at (x, y), clipped to the
  // bitmap; with a solid brush the character cells are first filled with the brush colour.
  virtual void TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font, const TBrush& brush) = 0;
};

// Converts a font size in points to the character height in pixels at the given resolution,
// rounded to the nearest pixel: 11 points at 96 pixels per inch are 15 pixels.
int PointsToPixels(int points, int pixelsPerInch = 96);

}  // namespace powapon
