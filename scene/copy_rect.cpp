#include "scene/copy_rect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace powapon {
namespace {

constexpr int kOutside = -1;

// For each destination coordinate in [first, first + count), the source coordinate it shows, or
// kOutside where that lies beyond the source. A destination extent d starting at origin covers
// origin..origin+d-1 when positive and origin+d..origin-1 when negative; the i-th covered
// coordinate counted from the origin shows the floor(i * |s| / |d|)-th source coordinate counted
// from the source origin, in the direction of the source's own sign.
void MapAxis(int destOrigin, int d, int srcOrigin, int s, int srcSize, int first, int count, std::vector<int>& map) {
  map.resize(count);
  const std::int64_t absD = std::abs(d);
  const std::int64_t absS = std::abs(s);
  for (int k = 0; k < count; ++k) {
    const int x = first + k;
    const std::int64_t i = d > 0 ? x - destOrigin : destOrigin - 1 - x;
    const std::int64_t j = i * absS / absD;
    const std::int64_t from = s > 0 ? srcOrigin + j : srcOrigin - 1 - j;
    map[k] = (from >= 0 && from < srcSize) ? int(from) : kOutside;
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

  // Scratch space kept between calls, so that a frame allocates nothing once warmed up.
  thread_local std::vector<int> columns, rows;
  thread_local Bitmap snapshot;
  MapAxis(D.Left, dw, S.Left, sw, src.Width, x0, x1 - x0, columns);
  MapAxis(D.Top, dh, S.Top, sh, src.Height, y0, y1 - y0, rows);

  const Bitmap* from = &src;
  if (&src == &dest) {
    snapshot.Width = src.Width;
    snapshot.Height = src.Height;
    snapshot.Pixels.assign(src.Pixels.begin(), src.Pixels.end());
    from = &snapshot;
  }

  const std::size_t rowBytes = std::size_t(x1 - x0) * sizeof(TColor);
  for (int y = y0; y < y1; ++y) {
    TColor* out = dest.Row(y) + x0;
    const int sy = rows[y - y0];
    // Enlargement repeats rows: a row fed from the same source row as the one above is a copy of it.
    if (y > y0 && sy == rows[y - y0 - 1]) {
      std::memcpy(out, dest.Row(y - 1) + x0, rowBytes);
      continue;
    }
    if (sy == kOutside) {
      std::fill(out, out + (x1 - x0), clWhite);
      continue;
    }
    const TColor* in = from->Row(sy);
    for (int k = 0; k < x1 - x0; ++k) {
      const int sx = columns[k];
      out[k] = sx == kOutside ? clWhite : in[sx];
    }
  }
}

}  // namespace powapon
