#pragma once

#include <string>

#include "music/media_player.h"

namespace powapon {

// Starts the tune ProgramFolder + "/dat/" + Name from its beginning in place of the current one;
// "not" (exactly) stops the current tune and an empty Name does nothing. Never fails: every
// failure inside is swallowed.
void PlayMusic(TMediaPlayer& mid_p, const std::string& programFolder, const std::string& Name);

// The completion report handler: a tune that played to its end starts again from its beginning
// while the main window is visible. Never fails.
void mid_pNotify(TMediaPlayer& mid_p, bool formVisible);

}  // namespace powapon
