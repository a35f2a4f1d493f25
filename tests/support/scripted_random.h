#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "scene/random.h"

namespace powapon::testing {

// Hands out queued values in order, then the default (0 unless set) or, where given, a cycle of
// values each taken modulo n; records the n of every draw.
class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom() = default;
  explicit ScriptedRandom(std::deque<int> values) : values_(std::move(values)) {}

  void Queue(std::initializer_list<int> values) { values_.insert(values_.end(), values); }
  // The value to hand out once the queue is empty (capped to n - 1).
  void SetDefault(int value) { default_ = value; }
  // Values to hand out in turn once the queue is empty, each modulo the draw's n.
  void SetCycle(std::vector<int> values) { cycle_ = std::move(values); }
  bool Exhausted() const { return values_.empty(); }

  int Random(int n) override {
    asked.push_back(n);
    if (values_.empty() && !cycle_.empty()) return cycle_[next_++ % cycle_.size()] % n;
    if (values_.empty()) return default_ < n ? default_ : n - 1;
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
  int default_ = 0;
  std::vector<int> cycle_;
  std::size_t next_ = 0;
};

}  // namespace powapon::testing
