#pragma once

#include <random>

#include "scene/random.h"

namespace powapon {

// The program's random numbers: one generator, seeded from the clock at Randomize.
class ClockRandom final : public RandomSource {
 public:
  int Random(int n) override;
  void Randomize() override;

 private:
  std::mt19937 engine_;
};

}  // namespace powapon
