#include "music/sound_output.h"

#include "music/alsa_output.h"
#include "music/pulse_output.h"

namespace powapon {

std::vector<OutputChoice> DesktopOutputs() {
  return {{OutputChoice::Kind::SoundServer, ""}, {OutputChoice::Kind::Alsa, "default"}};
}

std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice) {
  if (choice.kind == OutputChoice::Kind::SoundServer) return PulseOutput::Connect();
  return AlsaOutput::Open(choice.device);
}

}  // namespace powapon
