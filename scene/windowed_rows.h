#pragma once

#include <cstdint>
#include <vector>

#include "scene/bitmap.h"

namespace powapon {

// The two ways a stretched copy fills its rows, which give the same pixels: one pixel at a time,
// or eight at a time by windows (below) on a processor with AVX2.
enum class GatherPath { Plain, Windows };

// Whether this processor can copy by windows.
bool CanGatherByWindows();
// The way CopyRect takes unless told: by windows wherever the processor can.
GatherPath FastestGatherPath();

// Fills a row of a stretched copy eight destination pixels at a time, each eight taken from a
// window of eight neighbouring source pixels, which every copy that enlarges (or copies 1:1)
// allows. For each group of eight the plan holds where its window starts in the source row and
// where in the window each of its pixels lies.
struct WindowPlan {
  std::vector<int> starts;
  std::vector<std::int32_t> places;

  // Plans count pixels showing the monotonic source columns. False where a group's pixels lie too
  // far apart (a shrinking copy) or where the source row is too short for a window. Only for a
  // processor that can copy by windows.
  bool Build(const int* columns, int count, int sourceWidth);
};

// out[k] = in[columns[k]] for the count pixels, by windows where a plan is given.
void GatherRow(TColor* out, const TColor* in, const int* columns, int count, const WindowPlan* plan);

}  // namespace powapon
