#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace powapon {

// The largest picture accepted, in pixels along either side: far beyond any picture the program
// uses, small enough that no file can make it allocate much.
constexpr int kMaxBitmapSide = 2048;

// Whether bytes hold a whole Windows bitmap by its headers: "BM", a known header version, sane
// dimensions and depth, and pixel data that is not cut short.
bool IsWholeBitmap(std::span<const std::uint8_t> bytes);

}  // namespace powapon
