/*
 * Opens the output the choice names; only the sound server's connection takes the wakeup and quit,
 * which can end its wait.
 */
#include "music/device/alsa_output.h"
#include "music/device/pulse_output.h"
#include "music/sound_output.h"

namespace powapon {

std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                        const std::atomic<bool>& quit) {
  if (choice.kind == OutputChoice::Kind::SoundServer) return PulseOutput::Connect(wakeup, quit);
  return AlsaOutput::Open(choice.device);
}

}  // namespace powapon
