#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "scene/text_engine.h"

namespace powapon {

// Text drawn from a caption atlas: the desktop's own drawing of each caption, made by
// tools/make_caption_atlas, so that the page shows the desktop's pixels. Every number in an atlas
// is a 32-bit little-endian signed integer:
//
//   "PWCATLAS", the font's name (its length, then its UTF-8 bytes), the font's size in points,
//   the number of texts, then for each text: the text (its length, then its UTF-8 bytes), its
//   TextWidth, the height of its character cells, its ink's left and top (from the top left
//   corner of the first cell), width and height, and the ink: one row after another from the top,
//   each (width + 7) / 8 bytes, the leftmost pixel in the top bit of the first. Nothing follows.
//
// A text or a font that is not in the atlas is as text on a canvas without a text engine: it
// measures 0 pixels and draws nothing.
class AtlasTextEngine final : public TextEngine {
 public:
  // Throws std::runtime_error when atlas is not a whole atlas of distinct texts.
  explicit AtlasTextEngine(std::span<const std::uint8_t> atlas);

  int TextWidth(const TFont& font, std::string_view text) override;
  void TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font, const TBrush& brush) override;

 private:
  struct Drawing {
    int Width = 0;
    int CellHeight = 0;
    int InkLeft = 0;
    int InkTop = 0;
    int InkWidth = 0;
    int InkHeight = 0;
    std::vector<bool> Ink;  // InkHeight rows of InkWidth
  };

  const Drawing* Find(const TFont& font, std::string_view text) const;

  std::string fontName_;
  int fontSize_ = 0;
  std::map<std::string, Drawing, std::less<>> texts_;
};

}  // namespace powapon
