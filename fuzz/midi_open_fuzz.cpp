// Any bytes as a tune file: the open refuses them, or the tune plays (or stays silent) for a
// moment, stops, goes on and closes, without a crash or a hang. The bytes reach FluidSynth's own
// MIDI file loader from memory, first in the open's check, then in the player that renders them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "music/sound_font.h"
#include "music/synth_engine.h"
#include "music/tune_file.h"

namespace {

powapon::SynthEngine& Engine() {
  static powapon::SynthEngine* engine = [] {
    auto* made = new powapon::SynthEngine([](std::uint64_t, powapon::PlayOutcome) {});
    if (const auto soundFont = powapon::FindSoundFont(powapon::kSoundFontFolder)) made->LoadSoundFont(*soundFont);
    made->WaitForSoundFont();
    return made;
  }();
  return *engine;
}

void Render(int blocks) {
  static float left[1024];
  static float right[1024];
  for (int i = 0; i < blocks; ++i) Engine().Render(1024, left, right);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<const powapon::Tune> tune;
  try {
    tune = std::make_shared<const powapon::Tune>(powapon::CheckTune({data, data + size}));
  } catch (const std::runtime_error&) {
    return 0;
  }
  static std::uint64_t playId = 0;
  Engine().Play(tune, ++playId);
  Render(4);
  Engine().Stop();
  Engine().Play(tune, ++playId);
  Render(4);
  Engine().Close();
  return 0;
}
