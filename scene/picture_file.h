#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace powapon {

// The bytes of the picture file at path, read whole. A path that cannot be opened, or that names
// no plain file (a folder, a FIFO, a device), throws EFOpenError at once, without waiting; a file
// too large for any picture the program accepts throws EInvalidGraphic before it is read.
std::vector<std::uint8_t> ReadPictureFile(const std::string& path);

}  // namespace powapon
