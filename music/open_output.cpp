/*
 * Connects to PulseAudio for a SoundServer choice; every other kind opens the choice's device
 * through ALSA.
 */
#include "music/alsa_output.h"
#include "music/pulse_output.h"
#include "music/sound_output.h"

namespace powapon {

std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice) {
  if (choice.kind == OutputChoice::Kind::SoundServer) return PulseOutput::Connect();
  return AlsaOutput::Open(choice.device);
}

}  // namespace powapon
