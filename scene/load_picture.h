#pragma once

#include <string>

#include "scene/bitmap_decoder.h"
#include "scene/image.h"

namespace powapon {

// The picture-loading rule: slot's picture becomes the bitmap read from the file at path, read
// anew on every call and decoded by decoder. A file that cannot be opened throws EFOpenError, one
// that is no valid bitmap throws EInvalidGraphic, and either way the slot keeps its picture. A
// zero-length file loads as an empty picture.
void LoadPicture(TImage& slot, const std::string& path, BitmapDecoder& decoder);

}  // namespace powapon
