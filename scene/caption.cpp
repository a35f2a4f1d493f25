#include "scene/caption.h"

namespace powapon {

void DrawCaption(TCanvas& canvas, std::string_view text, RandomSource& random) {
  canvas.Font.Color = clGray;
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = TBrushStyle::bsSolid;  // giving the brush a colour makes a clear brush solid
  canvas.Font.Size = 11;
  const int w = canvas.TextWidth(text);
  const int x = CaptionLeft(w, random.Random(7));
  const int y = 180 + random.Random(7);
  canvas.TextOut(x, y, text);
}

}  // namespace powapon
