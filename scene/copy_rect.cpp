#include "scene/copy_rect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/windowed_rows.h"

namespace powapon {
namespace {

constexpr int kOutside = -1;

// For each destination coordinate in [first, first + count), the source coordinate it shows, or
// kOutside where that lies beyond the source. A destination extent d starting at origin covers
// origin..origin+d-1 when positive and origin+d..origin-1 when negative; the i-th covered
// coordinate counted from the origin shows the floor(i * |s| / |d|)-th source coordinate counted
// from the source origin, in the direction of the source's own sign. The floor is carried along
// as quotient and remainder rather than divided out for every coordinate.
void MapAxis(int destOrigin, int d, int srcOrigin, int s, int srcSize, int first, int count, std::vector<int>& map) {
  map.resize(count);
  const std::int64_t absD = std::abs(d);
  const std::int64_t absS = std::abs(s);
  // i falls as the destination coordinate rises where d < 0: run from its lowest value, filling
  // the map from its far end.
  const std::int64_t lowestI = d > 0 ? first - destOrigin : destOrigin - first - count;
  int* out = d > 0 ? map.data() : map.data() + count - 1;
  const std::ptrdiff_t stride = d > 0 ? 1 : -1;
  const std::int64_t stepWhole = absS / absD, stepPart = absS % absD;
  std::int64_t j = lowestI * absS / absD, part = lowestI * absS % absD;
  const std::int64_t origin = s > 0 ? srcOrigin : srcOrigin - 1;
  const std::int64_t sign = s > 0 ? 1 : -1;
  for (int k = 0; k < count; ++k, out += stride) {
    const std::int64_t from = origin + sign * j;
    *out = (from >= 0 && from < srcSize) ? int(from) : kOutside;
    part += stepPart;
    const bool carry = part >= absD;
    part -= carry ? absD : 0;
    j += stepWhole + carry;
  }
}

// The destination coordinates covered by an extent, clipped to [0, size).
void CoveredRange(int origin, int d, int size, int& first, int& end) {
  first = std::max(0, d > 0 ? origin : origin + d);
  end = std::min(size, d > 0 ? origin + d : origin);
}

// For a copy of a bitmap onto itself: a source row that the copy is about to overwrite while a
// later row of the copy still reads it is saved first, and read back from the saved copy. Only
// the columns the copy reads are saved, at their own places in a row as wide as the bitmap's.
class SavedRows {
 public:
  void Begin(int firstRow, int lastRow, int width, int firstColumn, int endColumn) {
    first_ = firstRow;
    width_ = width;
    firstColumn_ = firstColumn;
    endColumn_ = endColumn;
    const std::size_t size = std::size_t(lastRow - firstRow + 1) * width;
    if (pixels_.size() < size) pixels_.resize(size);
    saved_.assign(std::size_t(lastRow - firstRow + 1), 0);
  }
  void Save(const Bitmap& bitmap, int row) {
    std::memcpy(Place(row) + firstColumn_, bitmap.Row(row) + firstColumn_,
                std::size_t(endColumn_ - firstColumn_) * sizeof(TColor));
    saved_[row - first_] = 1;
  }
  const TColor* Row(const Bitmap& bitmap, int row) { return saved_[row - first_] ? Place(row) : bitmap.Row(row); }

 private:
  TColor* Place(int row) { return pixels_.data() + std::size_t(row - first_) * width_; }

  int first_ = 0, width_ = 0, firstColumn_ = 0, endColumn_ = 0;
  std::vector<TColor> pixels_;
  std::vector<char> saved_;
};

}  // namespace

void CopyRect(Bitmap& dest, const TRect& D, const Bitmap& src, const TRect& S) {
  CopyRect(dest, D, src, S, FastestGatherPath());
}

void CopyRect(Bitmap& dest, const TRect& D, const Bitmap& src, const TRect& S, GatherPath path) {
  const int dw = D.Width(), dh = D.Height(), sw = S.Width(), sh = S.Height();
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;

  int x0, x1, y0, y1;
  CoveredRange(D.Left, dw, dest.Width, x0, x1);
  CoveredRange(D.Top, dh, dest.Height, y0, y1);
  if (x0 >= x1 || y0 >= y1) return;

  // Scratch space kept between calls, so that a frame allocates nothing once warmed up.
  thread_local std::vector<int> columns, rows;
  thread_local WindowPlan plan;
  thread_local SavedRows saved;
  const int width = x1 - x0, height = y1 - y0;
  MapAxis(D.Left, dw, S.Left, sw, src.Width, x0, width, columns);
  MapAxis(D.Top, dh, S.Top, sh, src.Height, y0, height, rows);

  // The maps are monotonic, so the coordinates that fall inside the source form one run; the
  // destination pixels outside it are white.
  const auto inside = [](int c) { return c != kOutside; };
  const int inFirst = int(std::find_if(columns.begin(), columns.end(), inside) - columns.begin());
  const int inEnd = int(columns.rend() - std::find_if(columns.rbegin(), columns.rend(), inside));
  const int rowsFirst = int(std::find_if(rows.begin(), rows.end(), inside) - rows.begin());
  const int rowsLast = int(rows.rend() - std::find_if(rows.rbegin(), rows.rend(), inside)) - 1;
  if (inFirst >= inEnd || rowsFirst > rowsLast) {
    for (int y = y0; y < y1; ++y) std::fill(dest.Row(y) + x0, dest.Row(y) + x1, clWhite);
    return;
  }
  const bool windowed = path == GatherPath::Windows && CanGatherByWindows() &&
                        plan.Build(columns.data() + inFirst, inEnd - inFirst, src.Width);

  const bool self = &src == &dest;
  if (self) {
    int firstColumn = std::min(columns[inFirst], columns[inEnd - 1]);
    int endColumn = std::max(columns[inFirst], columns[inEnd - 1]) + 1;
    if (windowed && !plan.starts.empty()) {
      const auto [lo, hi] = std::minmax_element(plan.starts.begin(), plan.starts.end());
      firstColumn = std::min(firstColumn, *lo);
      endColumn = std::max(endColumn, *hi + 8);
    }
    saved.Begin(std::min(rows[rowsFirst], rows[rowsLast]), std::max(rows[rowsFirst], rows[rowsLast]), src.Width,
                firstColumn, endColumn);
  }

  // Rows are drawn top-down before `turn` and then bottom-up back to it. Onto itself with rows
  // that are not mirrored, `turn` is the first row fed from a source row above it: every source
  // row is then read before the copy overwrites it, and hardly any row needs saving.
  int turn = height;
  if (self && rows[rowsFirst] <= rows[rowsLast]) {
    for (int k = rowsFirst; k <= rowsLast && turn == height; ++k) {
      if (rows[k] < y0 + k) turn = k;
    }
  }

  const std::size_t rowBytes = std::size_t(width) * sizeof(TColor);
  for (int step = 0; step < height; ++step) {
    // Row k is drawn while the rows pendingFirst..pendingLast are still to be drawn.
    const bool topDown = step < turn;
    const int k = topDown ? step : height - 1 - (step - turn);
    const int pendingFirst = topDown ? k + 1 : turn, pendingLast = topDown ? height - 1 : k - 1;
    const int y = y0 + k;
    TColor* out = dest.Row(y) + x0;
    const int sy = rows[k];
    if (self) {
      // The pending rows read the source rows between those of their first and last inside rows.
      const int lo = std::max(pendingFirst, rowsFirst), hi = std::min(pendingLast, rowsLast);
      const bool readLater = lo <= hi && y >= std::min(rows[lo], rows[hi]) && y <= std::max(rows[lo], rows[hi]);
      if (readLater || sy == y) saved.Save(src, y);
    }
    // Enlargement repeats rows: a row fed from the same source row as a neighbour already drawn
    // is a copy of it.
    const bool aboveDrawn = k > 0 && k - 1 < pendingFirst, belowDrawn = k + 1 < height && k + 1 > pendingLast;
    if (aboveDrawn && sy == rows[k - 1]) {
      std::memcpy(out, dest.Row(y - 1) + x0, rowBytes);
      continue;
    }
    if (belowDrawn && sy == rows[k + 1]) {
      std::memcpy(out, dest.Row(y + 1) + x0, rowBytes);
      continue;
    }
    if (sy == kOutside) {
      std::fill(out, out + width, clWhite);
      continue;
    }
    std::fill(out, out + inFirst, clWhite);
    std::fill(out + inEnd, out + width, clWhite);
    const TColor* in = self ? saved.Row(src, sy) : src.Row(sy);
    GatherRow(out + inFirst, in, columns.data() + inFirst, inEnd - inFirst, windowed ? &plan : nullptr);
  }
}

}  // namespace powapon
