#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scene/bitmap.h"
#include "scene/image.h"
#include "scene/recent_pictures.h"

namespace powapon {

// Decodes a Windows bitmap with the toolkit's reader into opaque pixels at the file's own size;
// nothing when the bytes are no valid bitmap.
std::optional<Bitmap> DecodeBitmap(std::span<const std::uint8_t> bytes);

// The picture-loading rule: slot's picture becomes the bitmap read from the file at path, read
// anew on every call. A file that cannot be opened throws EFOpenError, one that is no valid bitmap
// throws EInvalidGraphic, and either way the slot keeps its picture. A zero-length file loads as
// an empty picture.
void LoadPicture(TImage& slot, const std::string& path);
// The same rule, with the file's bytes decoded through recent: a file whose bytes have not changed
// since a recent load is not decoded again.
void LoadPicture(TImage& slot, const std::string& path, RecentPictures& recent);

}  // namespace powapon
