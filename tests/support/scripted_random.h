#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

#include "scene/random.h"

namespace powapon::test {

// Hands out queued values in order (0 once the queue is empty) and records every n asked for.
class ScriptedRandom final : public RandomSource {
 public:
  void Queue(std::initializer_list<int> values) { values_.insert(values_.end(), values); }

  int Random(int n) override {
    Asked.push_back(n);
    if (values_.empty()) return 0;
    const int value = values_.front();
    values_.pop_front();
    EXPECT_TRUE(value >= 0 && value < n) << "queued " << value << " for Random(" << n << ")";
    return value;
  }
  void Randomize() override {}

  bool Exhausted() const { return values_.empty(); }

  std::vector<int> Asked;

 private:
  std::deque<int> values_;
};

}  // namespace powapon::test
