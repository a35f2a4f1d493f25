#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene/image.h"
#include "scene/text_engine.h"

namespace powapon::testing {

// The colour of a slot's picture, or 0 while it has none.
TColor SlotColour(const TImage& slot);

// Measures every character as PerCharacter pixels, records what it is asked to measure and draw,
// and draws each character as a box of the font's colour in a cell of the brush's colour, the
// same on every machine.
class FakeTextEngine final : public TextEngine {
 public:
  struct Drawn {
    int x;
    int y;
    std::string text;
    TFont font;
    TBrush brush;
    TColor stageMiddle;  // the stage's pixel at (125, 100) just before the text went down
  };

  int PerCharacter = 10;
  std::vector<TFont> MeasuredWith;
  std::vector<Drawn> Outputs;

  int TextWidth(const TFont& font, std::string_view text) override;
  // A cell as high as the font's characters and three pixels more; its box leaves one pixel of
  // the cell free on each side.
  void TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font, const TBrush& brush) override;
};

}  // namespace powapon::testing
