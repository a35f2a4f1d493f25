#pragma once

#include "scene/text_engine.h"

namespace powapon {

// Text through Qt's fonts, at 96 pixels per inch. Needs a QGuiApplication.
class QtTextEngine final : public TextEngine {
 public:
  int TextWidth(const TFont& font, std::string_view text) override;
  void TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font, const TBrush& brush) override;
};

}  // namespace powapon
