#include "music/tune_file.h"

#include <fluidsynth.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "music/quiet_fluidsynth.h"

namespace powapon {
namespace {

struct SettingsDeleter {
  void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
  void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct PlayerDeleter {
  void operator()(fluid_player_t* player) const { delete_fluid_player(player); }
};

// The player loads its file on the synthesizer's first block of sound; the tune is good when it
// is still playing after that block.
struct LoadResult {
  bool loaded = false;
  int lastTick = 0;
};

LoadResult LoadWithFluidSynth(const std::vector<unsigned char>& bytes) {
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
  if (!settings) throw std::runtime_error("no synthesizer");
  fluid_settings_setint(settings.get(), "synth.polyphony", 1);
  fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
  fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
  if (!synth) throw std::runtime_error("no synthesizer");
  std::unique_ptr<fluid_player_t, PlayerDeleter> player(new_fluid_player(synth.get()));
  if (!player || fluid_player_add_mem(player.get(), bytes.data(), bytes.size()) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK) {
    throw std::runtime_error("no MIDI file player");
  }
  float left[64];
  float right[64];
  fluid_synth_write_float(synth.get(), 64, left, 0, 1, right, 0, 1);
  return {fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING, fluid_player_get_total_ticks(player.get())};
}

}  // namespace

Tune CheckTune(std::vector<unsigned char> bytes) {
  QuietFluidSynth();
  const LoadResult result = LoadWithFluidSynth(bytes);
  if (!result.loaded) throw std::runtime_error("not a standard MIDI file");
  if (result.lastTick <= 0) throw std::runtime_error("the tune holds no time");
  return Tune{std::move(bytes), result.lastTick};
}

Tune ReadTune(const std::string& path) {
  // Only a plain file: a fifo or a device could keep the read waiting for ever.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw std::runtime_error("no tune file " + path);
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.is_open() || file.bad()) throw std::runtime_error("cannot read the tune file " + path);
  return CheckTune(std::move(bytes));
}

}  // namespace powapon
