/*
 * Parses a caption atlas once, in the constructor, into a map from text to drawing, and answers
 * measuring and painting from that map. Reader checks lengths and ranges and throws on bad input,
 * so the engine is either built whole or not at all. TextWidth and TextOut both look up through
 * Find, and painting goes through Fill, which clips to the bitmap.
 */
#include "web/atlas_text_engine.h"

#include <algorithm>
#include <stdexcept>

namespace powapon {
namespace {

// Far beyond any caption, small enough that no sum of them overflows.
constexpr int kLargest = 1 << 16;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::span<const std::uint8_t> Take(std::size_t n) {
    // Compares with the bytes left, as at_ + n could wrap; at_ never passes the size, so the
    // subtraction cannot.
    if (n > bytes_.size() - at_) throw std::runtime_error("the caption atlas is cut short");
    const auto taken = bytes_.subspan(at_, n);
    at_ += n;
    return taken;
  }
  // A number from least to most.
  int Int(int least, int most) {
    const auto b = Take(4);
    // The top byte is made unsigned before its shift, which could otherwise reach the sign bit of
    // an int. The cast then restores negatives: FE FF FF FF reads as -2.
    const auto value = std::int32_t(b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t(b[3]) << 24);
    if (value < least || value > most) throw std::runtime_error("the caption atlas holds a number out of range");
    return value;
  }
  std::string String() {
    // Int refuses a negative length before the cast could turn it into a huge one.
    const auto b = Take(std::size_t(Int(0, kLargest)));
    return std::string(b.begin(), b.end());
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

constexpr std::string_view kMagic = "PWCATLAS";

// Sets the pixels of [left, left + width) x [top, top + height) that lie on the bitmap to colour.
void Fill(Bitmap& bitmap, long long left, long long top, long long width, long long height, TColor colour) {
  // Clipping the bounds first leaves nothing to loop over when the rectangle is off the bitmap:
  // left -3 with width 5 paints columns 0 and 1.
  for (long long y = std::max(top, 0LL); y < std::min(top + height, (long long)bitmap.Height); ++y)
    for (long long x = std::max(left, 0LL); x < std::min(left + width, (long long)bitmap.Width); ++x)
      bitmap.Row(int(y))[x] = colour;
}

}  // namespace

AtlasTextEngine::AtlasTextEngine(std::span<const std::uint8_t> atlas) {
  Reader in(atlas);
  const auto magic = in.Take(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) throw std::runtime_error("not a caption atlas");
  fontName_ = in.String();
  fontSize_ = in.Int(1, kLargest);
  const int count = in.Int(0, kLargest);
  for (int i = 0; i < count; ++i) {
    std::string text = in.String();
    Drawing d;
    d.Width = in.Int(0, kLargest);
    d.CellHeight = in.Int(0, kLargest);
    d.InkLeft = in.Int(-kLargest, kLargest);
    d.InkTop = in.Int(-kLargest, kLargest);
    d.InkWidth = in.Int(0, kLargest);
    d.InkHeight = in.Int(0, kLargest);
    // Rounds up to whole bytes: 10 pixels take 2 bytes, and the last 6 bits are ignored.
    const std::size_t rowBytes = (std::size_t(d.InkWidth) + 7) / 8;
    for (int y = 0; y < d.InkHeight; ++y) {
      const auto row = in.Take(rowBytes);
      // Pixel 9 is tested with 0x40 in byte 1. Pushing row after row gives the row * InkWidth +
      // column index that TextOut uses.
      for (int x = 0; x < d.InkWidth; ++x) d.Ink.push_back(row[std::size_t(x) / 8] & (0x80 >> (x % 8)));
    }
    if (!texts_.emplace(std::move(text), std::move(d)).second)
      throw std::runtime_error("the caption atlas holds a text twice");
  }
  if (!in.AtEnd()) throw std::runtime_error("the caption atlas goes on after its last text");
}

const AtlasTextEngine::Drawing* AtlasTextEngine::Find(const TFont& font, std::string_view text) const {
  // One atlas serves one font, so name and size must both match exactly.
  if (font.Name != fontName_ || font.Size != fontSize_) return nullptr;
  const auto found = texts_.find(text);
  return found == texts_.end() ? nullptr : &found->second;
}

int AtlasTextEngine::TextWidth(const TFont& font, std::string_view text) {
  const Drawing* d = Find(font, text);
  return d ? d->Width : 0;
}

void AtlasTextEngine::TextOut(Bitmap& bitmap, int x, int y, std::string_view text, const TFont& font,
                              const TBrush& brush) {
  const Drawing* d = Find(font, text);
  if (!d) return;
  // The toolkit paints every colour opaque, whatever its top byte says.
  if (brush.Style == TBrushStyle::bsSolid) Fill(bitmap, x, y, d->Width, d->CellHeight, brush.Color | 0xFF000000u);
  const TColor ink = font.Color | 0xFF000000u;
  // Ink goes on after the background, which would otherwise cover it. Its offsets may be negative,
  // so it can reach outside the cells.
  for (int row = 0; row < d->InkHeight; ++row)
    for (int column = 0; column < d->InkWidth; ++column)
      if (d->Ink[std::size_t(row) * d->InkWidth + column])
        Fill(bitmap, (long long)x + d->InkLeft + column, (long long)y + d->InkTop + row, 1, 1, ink);
}

}  // namespace powapon
