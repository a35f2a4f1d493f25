#pragma once

#include "app/unit1.h"

namespace powapon::testing {

// The window around Unit1, as a test sets it: visible or not, and whether Timer3 was stopped.
class FakeWindow final : public FormWindow {
 public:
  bool visible = false;
  int Timer3Disables = 0;

  bool Visible() const override { return visible; }
  void DisableTimer3() override { ++Timer3Disables; }
};

}  // namespace powapon::testing
