// The stage's copies against a plain memcpy of the 250x200 stage's bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ratio_report.h"
#include "scene/copy_jittered.h"
#include "scene/copy_rect.h"

namespace {

using namespace powapon;

// Cycles through the seven jitter values without the cost of a real generator.
class CyclingRandom final : public RandomSource {
 public:
  // The counter runs on across calls: with n = 7 it gives 0 to 6 and then 0 again. n must not be
  // zero.
  int Random(int n) override { return next_++ % n; }
  void Randomize() override {}

 private:
  int next_ = 0;
};

// The mask keeps each channel within 0 to 255: pixel 40 gets 280 & 255 = 24, 520 & 255 = 8 and 40.
Bitmap Picture(int width, int height) {
  Bitmap b(width, height, clWhite);
  for (std::size_t i = 0; i < b.Pixels.size(); ++i) b.Pixels[i] = Rgb(int(i * 7) & 255, int(i * 13) & 255, int(i) & 255);
  return b;
}

void MemcpyStage(benchmark::State& state) {
  const Bitmap source = Picture(250, 200);
  Bitmap dest(250, 200, clWhite);
  for (auto _ : state) {
    std::memcpy(dest.Pixels.data(), source.Pixels.data(), source.Pixels.size() * sizeof(TColor));
    benchmark::DoNotOptimize(dest.Pixels.data());
    // Together with the line above, this makes the compiler treat the copied pixels as read, so it
    // cannot drop the copy.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MemcpyStage);

void CopyJitteredFrame(benchmark::State& state) {
  TImage stage(250, 200), slot(49, 33);
  slot.SetPicture(Picture(50, 40));
  CyclingRandom random;
  for (auto _ : state) {
    CopyJittered(stage, slot, random);
    benchmark::DoNotOptimize(stage.Picture()->Pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyJitteredFrame);

void StageOntoItselfMiddleZoom(benchmark::State& state) {
  Bitmap stage = Picture(250, 200);
  for (auto _ : state) {
    // Source and destination are the same bitmap and overlap. The stage is not restored between
    // iterations, so each one stretches the result of the one before.
    CopyRect(stage, {0, 0, 250, 200}, stage, {60, 35, 190, 165});
    benchmark::DoNotOptimize(stage.Pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(StageOntoItselfMiddleZoom);

}  // namespace

// The name must match the registered function's, since PrintRatios looks the baseline up by it and
// prints no ratios when it finds none.
RATIO_BENCHMARK_MAIN("MemcpyStage")
