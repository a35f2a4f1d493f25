#pragma once

#include <string_view>

namespace powapon {

// The two background tunes, files of the "dat" folder: start-up plays kStartTune, and the story
// switches to kMusicStepTune at the press that reaches kMusicStep.
inline constexpr std::string_view kStartTune = "uu.mid";
inline constexpr int kMusicStep = 60;
inline constexpr std::string_view kMusicStepTune = "88.mid";

}  // namespace powapon
