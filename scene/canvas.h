#pragma once

#include <string_view>

#include "scene/rect.h"
#include "scene/text_engine.h"

namespace powapon {

class TImage;

// Draws on and reads from its image's bitmap, which the image creates on first use. Its font and
// brush keep whatever was set on them for all later drawing.
class TCanvas {
 public:
  explicit TCanvas(TImage& owner) : owner_(owner) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TFont Font;
  TBrush Brush;

  void SetTextEngine(TextEngine* engine) { text_ = engine; }

  // Copies Source of canvas onto Dest of this canvas (see CopyRect in copy_rect.h).
  void CopyRect(const TRect& Dest, TCanvas& canvas, const TRect& Source);
  int TextWidth(std::string_view text);
  void TextOut(int x, int y, std::string_view text);

 private:
  TImage& owner_;
  TextEngine* text_ = nullptr;
};

}  // namespace powapon
