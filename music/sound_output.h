#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "music/sound_source.h"
#include "music/wakeup.h"

namespace powapon {

// Where the music is heard: a stream on the sound server, or a sound card. Made and run on the
// music's own thread.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Plays the source until quit is set; a ring of the wakeup tells the output to look at the source
  // and at quit again. Returns early when the output is lost.
  virtual void Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) = 0;
};

struct OutputChoice {
  enum class Kind { SoundServer, Alsa };
  Kind kind;
  std::string device;  // the ALSA device
};

// The desktop's sound: PipeWire's or PulseAudio's server, else the ALSA default device.
std::vector<OutputChoice> DesktopOutputs();

// The output, or nothing when it cannot be had or quit is set while it is being opened (a ring of
// the wakeup tells the opening to look at quit). Part of the sound libraries (sound_libraries.h).
std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                        const std::atomic<bool>& quit);

}  // namespace powapon
