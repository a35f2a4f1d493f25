/*
 * Draws on the owning image's bitmap and then reports a change, even when no text engine is set
 * and nothing was drawn.
 */
#include "scene/canvas.h"

#include "scene/copy_rect.h"
#include "scene/image.h"

namespace powapon {

void TCanvas::CopyRect(const TRect& Dest, TCanvas& canvas, const TRect& Source) {
  // Asking for the bitmap gives a source image without a picture a white one.
  const Bitmap& source = canvas.owner_.CanvasBitmap();
  powapon::CopyRect(owner_.CanvasBitmap(), Dest, source, Source);
  owner_.Changed();
}

int TCanvas::TextWidth(std::string_view text) { return text_ ? text_->TextWidth(Font, text) : 0; }

void TCanvas::TextOut(int x, int y, std::string_view text) {
  if (text_) text_->TextOut(owner_.CanvasBitmap(), x, y, text, Font, Brush);
  owner_.Changed();
}

}  // namespace powapon
