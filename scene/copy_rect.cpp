#include "scene/copy_rect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace powapon {
namespace {

constexpr int kOutside = -1;

// For each destination coordinate in [first, first + count), the source coordinate it shows, or
// kOutside where that lies beyond the source. Counted from the rectangle's origin in the
// direction of its extent, the i-th coordinate a destination extent d covers shows the
// floor(i * |s| / |d|)-th coordinate of the source extent s, counted the same way.
void MapAxis(int destOrigin, int d, int srcOrigin, int s, int srcSize, int first, int count, std::vector<int>& map) {
  map.resize(std::size_t(count));
  for (int k = 0; k < count; ++k) {
    const int x = first + k;
    const std::int64_t i = d > 0 ? x - destOrigin : destOrigin - 1 - x;
    const std::int64_t j = i * std::abs(s) / std::abs(d);
    const std::int64_t from = s > 0 ? srcOrigin + j : srcOrigin - 1 - j;
    map[std::size_t(k)] = from >= 0 && from < srcSize ? int(from) : kOutside;
  }
}

// The destination coordinates covered by an extent, clipped to [0, size).
void CoveredRange(int origin, int d, int size, int& first, int& end) {
  first = std::max(0, d > 0 ? origin : origin + d);
  end = std::min(size, d > 0 ? origin + d : origin);
}

}  // namespace

void CopyRect(Bitmap& dest, const TRect& D, const Bitmap& src, const TRect& S) {
  const int dw = D.Width(), dh = D.Height(), sw = S.Width(), sh = S.Height();
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;

  int x0, x1, y0, y1;
  CoveredRange(D.Left, dw, dest.Width, x0, x1);
  CoveredRange(D.Top, dh, dest.Height, y0, y1);
  if (x0 >= x1 || y0 >= y1) return;

  // Kept between calls, so that a frame allocates nothing once warmed up.
  thread_local std::vector<int> columns, rows;
  thread_local Bitmap snapshot;
  MapAxis(D.Left, dw, S.Left, sw, src.Width, x0, x1 - x0, columns);
  MapAxis(D.Top, dh, S.Top, sh, src.Height, y0, y1 - y0, rows);

  // The maps are monotonic, so the columns that fall inside the source form one run; the
  // destination pixels beside it are white.
  const auto inside = [](int c) { return c != kOutside; };
  const int inFirst = x0 + int(std::find_if(columns.begin(), columns.end(), inside) - columns.begin());
  const int inEnd = x0 + int(columns.rend() - std::find_if(columns.rbegin(), columns.rend(), inside));

  // Onto itself, the copy reads the source as it was before the copy began.
  const Bitmap* from = &src;
  if (&src == &dest) {
    snapshot = src;
    from = &snapshot;
  }
  const std::size_t rowBytes = std::size_t(x1 - x0) * sizeof(TColor);
  for (int y = y0; y < y1; ++y) {
    TColor* out = dest.Row(y);
    const int sy = rows[std::size_t(y - y0)];
    // Enlargement repeats rows: a row fed from the same source row as the one above is its copy.
    if (y > y0 && sy == rows[std::size_t(y - y0 - 1)]) {
      std::memcpy(out + x0, dest.Row(y - 1) + x0, rowBytes);
      continue;
    }
    if (sy == kOutside || inFirst >= inEnd) {
      std::fill(out + x0, out + x1, clWhite);
      continue;
    }
    std::fill(out + x0, out + inFirst, clWhite);
    const TColor* in = from->Row(sy);
    for (int x = inFirst; x < inEnd; ++x) out[x] = in[columns[std::size_t(x - x0)]];
    std::fill(out + inEnd, out + x1, clWhite);
  }
}

}  // namespace powapon
