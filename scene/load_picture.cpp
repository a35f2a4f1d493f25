/*
 * Reads, checks and decodes a file before touching the slot, so that a throw on the way leaves its
 * picture alone.
 */
#include "scene/load_picture.h"

#include <optional>
#include <utility>
#include <vector>

#include "scene/bmp_check.h"
#include "scene/picture_errors.h"
#include "scene/picture_file.h"

namespace powapon {

void LoadPicture(TImage& slot, const std::string& path, BitmapDecoder& decoder) {
  const std::vector<std::uint8_t> bytes = ReadPictureFile(path);
  if (bytes.empty()) {
    // A picture of 0 by 0 pixels still counts as one, so the canvas will not replace it with a
    // white bitmap.
    slot.SetPicture(Bitmap());
    return;
  }
  std::optional<Bitmap> bitmap = IsWholeBitmap(bytes) ? decoder.Decode(bytes) : std::nullopt;
  if (!bitmap) throw EInvalidGraphic();
  slot.SetPicture(std::move(*bitmap));
}

}  // namespace powapon
