#include "scene/copy_rect.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace powapon {
namespace {

// Four pixels at once: a run of one colour is written 16 bytes at a time.
typedef TColor Pixels4 __attribute__((vector_size(16)));

// The destination coordinates [first, end) that an extent covers, clipped to [0, size). An extent
// d starting at origin covers origin..origin+d-1 when positive and origin+d..origin-1 when negative.
void CoveredRange(int origin, int d, int size, int& first, int& end) {
  first = std::max(0, d > 0 ? origin : origin + d);
  end = std::min(size, d > 0 ? origin + d : origin);
}

// For each destination coordinate in [first, first + map.size()), the source coordinate it shows:
// the i-th covered coordinate counted from the destination origin shows the floor(i * |s| / |d|)-th
// source coordinate counted from the source origin, each in the direction of its own sign. The
// quotient is stepped along i rather than divided anew for every coordinate.
void MapAxis(int destOrigin, int d, int srcOrigin, int s, int first, std::vector<int>& map) {
  const int count = int(map.size());
  const std::int64_t absD = std::abs(d), absS = std::abs(s);
  // i runs up with the destination coordinate when d > 0, down when d < 0.
  const std::int64_t iFirst = d > 0 ? first - destOrigin : destOrigin - first - count;
  std::int64_t j = iFirst * absS / absD;
  std::int64_t rest = iFirst * absS % absD;
  for (int step = 0; step < count; ++step) {
    const std::int64_t from = s > 0 ? srcOrigin + j : srcOrigin - 1 - j;
    map[d > 0 ? step : count - 1 - step] = int(from);
    rest += absS;
    while (rest >= absD) {
      rest -= absD;
      ++j;
    }
  }
}

struct Run {
  int start;   // first destination column, counted from the clipped left edge
  int length;  // columns showing the same source pixel
  int source;  // index into the snapshot row
};

}  // namespace

void CopyRect(Bitmap& dest, const TRect& D, const Bitmap& src, const TRect& S) {
  const int dw = D.Width(), dh = D.Height(), sw = S.Width(), sh = S.Height();
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;

  int x0, x1, y0, y1;
  CoveredRange(D.Left, dw, dest.Width, x0, x1);
  CoveredRange(D.Top, dh, dest.Height, y0, y1);
  if (x0 >= x1 || y0 >= y1) return;
  const int width = x1 - x0;

  // Scratch space kept between calls, so that a frame allocates nothing once warmed up.
  thread_local std::vector<int> columns, rows;
  thread_local std::vector<Run> runs;
  thread_local std::vector<TColor> snapshot;
  columns.resize(width);
  rows.resize(y1 - y0);
  MapAxis(D.Left, dw, S.Left, sw, x0, columns);
  MapAxis(D.Top, dh, S.Top, sh, y0, rows);

  // The source columns and rows that the copy reads, within the source bitmap.
  const auto [cMin, cMax] = std::minmax_element(columns.begin(), columns.end());
  const auto [rMin, rMax] = std::minmax_element(rows.begin(), rows.end());
  const int sx0 = std::max(0, *cMin), sx1 = std::min(src.Width, *cMax + 1);
  const int sy0 = std::max(0, *rMin), sy1 = std::min(src.Height, *rMax + 1);

  // Snapshot those pixels first: the source may be the destination itself, and a copy must read it
  // as it was before. Each snapshot row ends in one white pixel that stands for every source pixel
  // outside the source bitmap.
  const int stride = std::max(0, sx1 - sx0) + 1;
  const int white = stride - 1;
  snapshot.resize(std::size_t(stride) * std::max(1, sy1 - sy0));
  for (int y = sy0; y < sy1; ++y) {
    TColor* to = snapshot.data() + std::size_t(y - sy0) * stride;
    std::memcpy(to, src.Row(y) + sx0, std::size_t(stride - 1) * sizeof(TColor));
    to[white] = clWhite;
  }
  if (sy0 >= sy1) snapshot[white] = clWhite;

  // Columns that show the same source pixel form runs.
  runs.clear();
  for (int k = 0; k < width; ++k) {
    const int c = columns[k];
    const int source = (c >= sx0 && c < sx1) ? c - sx0 : white;
    if (!runs.empty() && runs.back().source == source && runs.back().start + runs.back().length == k)
      ++runs.back().length;
    else
      runs.push_back({k, 1, source});
  }

  // Runs are written four pixels at a time straight into the row; the runs near the row's end,
  // whose writes could overshoot it, are written pixel by pixel.
  std::size_t safeRuns = runs.size();
  while (safeRuns > 0 && runs[safeRuns - 1].start + (runs[safeRuns - 1].length + 3) / 4 * 4 > width) --safeRuns;
  const std::size_t rowBytes = std::size_t(width) * sizeof(TColor);
  for (int y = y0; y < y1; ++y) {
    TColor* out = dest.Row(y) + x0;
    const int r = rows[y - y0];
    // Enlargement repeats rows: a row fed from the same source row as the one above is a copy of it.
    if (y > y0 && r == rows[y - y0 - 1]) {
      std::memcpy(out, dest.Row(y - 1) + x0, rowBytes);
      continue;
    }
    if (r < sy0 || r >= sy1) {
      std::fill(out, out + width, clWhite);
      continue;
    }
    const TColor* in = snapshot.data() + std::size_t(r - sy0) * stride;
    for (std::size_t i = 0; i < safeRuns; ++i) {
      const Run& run = runs[i];
      const TColor c = in[run.source];
      const Pixels4 four = {c, c, c, c};
      for (int k = 0; k < run.length; k += 4) std::memcpy(out + run.start + k, &four, sizeof four);
    }
    for (std::size_t i = safeRuns; i < runs.size(); ++i)
      std::fill_n(out + runs[i].start, runs[i].length, in[runs[i].source]);
  }
}

}  // namespace powapon
