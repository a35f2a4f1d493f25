/*
 * Copies the source pixels named by a column list into a row, eight at a time with AVX2 or one by
 * one. WindowPlan::Build turns the columns into window starts and places once, CopyWindows replays
 * them on a row, and GatherRow copies the pixels left over.
 */
#include "scene/windowed_rows.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define POWAPON_WINDOWED_ROWS 1
#endif

namespace powapon {
namespace {

#ifdef POWAPON_WINDOWED_ROWS
// The target attribute allows AVX2 in this function alone, so a plan may be used only after
// CanGatherByWindows has said yes.
[[gnu::target("avx2")]] void CopyWindows(TColor* out, const TColor* in, const WindowPlan& plan) {
  // Held in locals: the pixels written could otherwise alias the plan's integers for the compiler.
  const int* starts = plan.starts.data();
  const std::int32_t* places = plan.places.data();
  const std::size_t groups = plan.starts.size();
  for (std::size_t g = 0; g < groups; ++g) {
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + starts[g]));
    const __m256i place = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(places + 8 * g));
    // Output pixel k is the window's pixel at place k, so pixels may repeat or run backwards.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * g), _mm256_permutevar8x32_epi32(window, place));
  }
}
#else
void CopyWindows(TColor*, const TColor*, const WindowPlan&) {}
#endif

}  // namespace

bool CanGatherByWindows() {
#ifdef POWAPON_WINDOWED_ROWS
  // Static, so the processor is asked once.
  static const bool can = __builtin_cpu_supports("avx2");
  return can;
#else
  return false;
#endif
}

GatherPath FastestGatherPath() { return CanGatherByWindows() ? GatherPath::Windows : GatherPath::Plain; }

bool WindowPlan::Build(const int* columns, int count, int sourceWidth) {
  if (sourceWidth < 8) return false;
  starts.resize(std::size_t(count / 8));
  places.resize(starts.size() * 8);
  for (std::size_t g = 0; g < starts.size(); ++g) {
    const int* group = columns + 8 * g;
    // Monotonic columns: the group's ends are its lowest and highest.
    const int lo = std::min(group[0], group[7]), hi = std::max(group[0], group[7]);
    // Columns more than 7 apart do not fit one window, and a single such group refuses the whole
    // plan.
    if (hi - lo > 7) return false;
    // Keeps the eight-pixel load inside the row: with width 100 and lo 97 the window starts at 92,
    // and column 97 gets place 5.
    starts[g] = std::min(lo, sourceWidth - 8);
    for (int k = 0; k < 8; ++k) places[8 * g + k] = group[k] - starts[g];
  }
  return true;
}

void GatherRow(TColor* out, const TColor* in, const int* columns, int count, const WindowPlan* plan) {
  int k = 0;
  if (plan != nullptr) {
    CopyWindows(out, in, *plan);
    // For a count of 250 the plan covers 31 groups, 248 pixels, and the loop below copies the last
    // two.
    k = int(plan->starts.size()) * 8;
  }
  for (; k < count; ++k) out[k] = in[columns[k]];
}

}  // namespace powapon
