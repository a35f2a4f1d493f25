#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "scene/random.h"

namespace powapon::testing {

// Hands out queued values in order and records the n of every draw; an empty queue is a fault in
// the test, except where a default is set.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::deque<int> values) : values_(std::move(values)) {}

  void Queue(std::initializer_list<int> values) { values_.insert(values_.end(), values); }
  // The value to hand out once the queue is empty (capped to n - 1).
  void SetDefault(int value) { default_ = value; }

  int Random(int n) override {
    asked.push_back(n);
    if (values_.empty()) {
      if (default_ < 0) throw std::logic_error("ScriptedRandom: no value queued");
      return default_ < n ? default_ : n - 1;
    }
    const int value = values_.front();
    values_.pop_front();
    if (value < 0 || value >= n) throw std::logic_error("ScriptedRandom: queued value out of range");
    return value;
  }
  void Randomize() override { ++randomized; }

  std::vector<int> asked;
  int randomized = 0;

 private:
  std::deque<int> values_;
  int default_ = -1;
};

}  // namespace powapon::testing
