#pragma once

#include <chrono>
#include <vector>

#include "app/unit1.h"

namespace powapon::testing {

// The window around Unit1, as a test sets it: visible or not, whether Timer3 was stopped, the
// time on its clock since the timers started, each wait Timer1 was started with, and whether
// Timer1 and Timer2 run now.
class FakeWindow final : public FormWindow {
 public:
  bool visible = false;
  int Timer3Disables = 0;
  std::chrono::nanoseconds sinceTimersStarted{0};
  std::vector<std::chrono::milliseconds> Timer1Enables;
  bool Timer1Running = false;
  bool Timer2Running = false;

  bool Visible() const override { return visible; }
  void DisableTimer3() override { ++Timer3Disables; }
  std::chrono::nanoseconds SinceTimersStarted() const override { return sinceTimersStarted; }
  void EnableTimer1(std::chrono::milliseconds untilNextTick) override {
    Timer1Enables.push_back(untilNextTick);
    Timer1Running = true;
  }
  void DisableTimer1() override { Timer1Running = false; }
  void RunTimer2(bool run) override { Timer2Running = run; }
};

}  // namespace powapon::testing
