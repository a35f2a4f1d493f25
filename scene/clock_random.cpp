/*
 * Draws from one engine, which starts with the same seed until Randomize is called.
 */
#include "scene/clock_random.h"

#include <chrono>

namespace powapon {

int ClockRandom::Random(int n) {
  // The distribution needs n - 1 >= 0; the engine does not advance here.
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

void ClockRandom::Randomize() {
  engine_.seed(static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
}

}  // namespace powapon
