/*
 * Supplies the sound output and the synthesizer from code linked directly into the program, behind
 * the SoundLibraries interface.
 */
#include "music/device/fluid_channel_synth.h"
#include "music/sound_libraries.h"

namespace powapon {
namespace {

class LinkedLibraries final : public SoundLibraries {
 public:
  std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                          const std::atomic<bool>& quit) override {
    // The qualified name reaches the free function; unqualified, the member would call itself
    // without end.
    return powapon::OpenOutput(choice, wakeup, quit);
  }
  std::unique_ptr<ChannelSynth> MakeSynth(const std::string& soundFont) override {
    return std::make_unique<FluidChannelSynth>(soundFont);
  }
};

}  // namespace

std::unique_ptr<SoundLibraries> LinkedSoundLibraries() { return std::make_unique<LinkedLibraries>(); }

}  // namespace powapon
