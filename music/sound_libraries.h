#pragma once

#include <memory>
#include <string>

#include "music/channel_synth.h"
#include "music/sound_output.h"

namespace powapon {

// The program's sound libraries: the outputs (libpulse and ALSA) and the synthesizer (FluidSynth).
// The program itself does not link them: loading them and the many libraries they bring costs a
// start-up some 20 ms and the memory of some 4 MB, which a start without sound need not pay. The
// music's thread asks for them when it needs them, the outputs first and the synthesizer only
// once an output has opened.
class SoundLibraries {
 public:
  virtual ~SoundLibraries() = default;
  // The output, or nothing when it cannot be had (nor its library loaded) or quit is set while it
  // is being opened; a ring of the wakeup tells the opening to look at quit.
  virtual std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                                  const std::atomic<bool>& quit) = 0;
  // The synthesizer with the SoundFont loaded. Throws std::runtime_error when it cannot be made.
  virtual std::unique_ptr<ChannelSynth> MakeSynth(const std::string& soundFont) = 0;
};

// The libraries as two modules in the folder "music" beside the executable, each loaded the first
// time it is needed and kept for the rest of the run.
std::unique_ptr<SoundLibraries> LoadedSoundLibraries();

// The libraries linked in, for tests and fuzzing.
std::unique_ptr<SoundLibraries> LinkedSoundLibraries();

}  // namespace powapon
