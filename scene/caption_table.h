#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace powapon {

// A closed range of steps.
struct StepRange {
  int First = 0;
  int Last = -1;
};

// A spoken line and the steps it is shown at; unused ranges stay empty.
struct CaptionRow {
  StepRange Steps[4];
  std::string_view Text;
};

// The captions of the story. The dots of the fourth line are half-width katakana middle dots
// (U+FF65), every long dash is the prolonged sound mark (U+30FC), and "!" and "?" are ASCII.
inline constexpr std::array<CaptionRow, 9> kCaptionTable{{
    {{{5, 9}}, "んにゃむらっみなにゃー、しよー!?"},
    {{{15, 19}}, "ピンクと青がこーなって"},
    {{{22, 24}}, "むにゃららんっににに!!"},
    {{{27, 29}}, "････って!!"},
    {{{39, 44}}, "なんでー?"},
    {{{49, 51}, {53, 54}}, "ぴしっ"},
    {{{56, 56}, {58, 58}}, "やりたいぃ"},
    {{{64, 64}, {67, 67}, {71, 71}, {75, 75}}, "ズンドコ"},
    {{{90, 100}, {110, 120}}, "おしまいだすだ!!"},
}};

// The caption shown at step, if it has one.
std::optional<std::string_view> CaptionForStep(int step);

}  // namespace powapon
