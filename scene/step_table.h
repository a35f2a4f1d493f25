#pragma once

#include <array>
#include <string_view>

namespace powapon {

// One range of story steps and the pictures its presses load into the slots. An empty bak3 means
// the row loads two slots and bak3 keeps whatever it last received.
struct StepRow {
  int First;
  int Last;
  std::string_view bak1;
  std::string_view bak2;
  std::string_view bak3;
};

inline constexpr std::string_view kNotLoaded{};

// The story, range by range. The stage shakes at the first step of every range; steps outside
// 1..199 have no row and load nothing.
inline constexpr std::array<StepRow, 9> kStepTable{{
    {1, 9, "/cg/1.bmp", "/cg/2.bmp", kNotLoaded},
    {10, 19, "/cg/3.bmp", "/cg/4.bmp", "/cg/5.bmp"},
    {20, 24, "/cg/1.bmp", "/cg/2.bmp", kNotLoaded},
    {25, 34, "/cg/6.bmp", "/cg/7.bmp", "/cg/8.bmp"},
    {35, 44, "/cg/1.bmp", "/cg/1a.bmp", kNotLoaded},
    {45, 54, "/cg/1.bmp", "/cg/1b.bmp", "/cg/1c.bmp"},
    {55, 59, "/cg/1.bmp", "/cg/2.bmp", kNotLoaded},
    {60, 79, "/cg/9.bmp", "/cg/10.bmp", kNotLoaded},
    {80, 199, "/cg/ed1.bmp", "/cg/ed2.bmp", kNotLoaded},
}};

// The row whose range holds step, or nullptr.
const StepRow* FindStepRow(int step);

// Whether a press reaching step arms the shake: the first step of a range.
bool IsShakeStep(int step);

}  // namespace powapon
