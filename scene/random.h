#pragma once

namespace powapon {

// The program's one source of random numbers. Everything that draws asks it, so tests can put a
// fixed sequence in its place.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniformly distributed integer from 0 to n - 1.
  virtual int Random(int n) = 0;
  // Seeds the generator from the clock.
  virtual void Randomize() = 0;
};

}  // namespace powapon
