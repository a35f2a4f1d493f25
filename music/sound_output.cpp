/*
 * Lists the desktop's outputs in order of preference, sound server first.
 */
#include "music/sound_output.h"

namespace powapon {

std::vector<OutputChoice> DesktopOutputs() {
  return {{OutputChoice::Kind::SoundServer, ""}, {OutputChoice::Kind::Alsa, "default"}};
}

}  // namespace powapon
