/*
 * Supplies the sound a tune should make and finds pieces of it in other sound. RenderedTune pulls
 * samples from a MusicStream by hand, TuneSeconds gets the length from FluidSynth's own player,
 * and BestMatch slides a part along a sound and returns the best place with its correlation. A
 * missing SoundFont or a tune without a usable length throws.
 */
#include "tune_reference.h"

#include <fluidsynth.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "music/background_play.h"
#include "music/device/fluid_channel_synth.h"
#include "music/music_stream.h"
#include "music/sound_font.h"

namespace powapon::testing {

std::vector<float> RenderedTune(const std::filesystem::path& tune, double seconds) {
  MusicStream stream(nullptr, nullptr);
  const auto soundFont = FindSoundFont(kSoundFontFolder);
  if (!soundFont) throw std::runtime_error("no SoundFont");
  stream.Attach(std::make_unique<FluidChannelSynth>(*soundFont));
  stream.Open(std::make_shared<const Tune>(ReadTune(tune.string())));
  stream.Play(1);
  stream.Restarted(0);
  std::vector<float> stereo(2 * std::size_t(MusicStream::kMostFrames));
  std::vector<float> mono;
  // The length is checked between blocks, so the result may run past the asked seconds by less
  // than one block.
  while (double(mono.size()) < seconds * BackgroundPlay::kSampleRate) {
    const int frames = stream.Fill(stereo.data(), MusicStream::kMostFrames);
    for (int i = 0; i < frames; ++i) mono.push_back((stereo[2 * std::size_t(i)] + stereo[2 * std::size_t(i) + 1]) / 2);
  }
  return mono;
}

double TuneSeconds(const std::filesystem::path& tune) {
  // This silences FluidSynth's log for the whole process, and it stays silent after the return.
  for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, nullptr, nullptr);
  std::ifstream file(tune, std::ios::binary);
  unsigned char header[14] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  // Bytes 12 and 13 of a MIDI file hold the ticks per quarter note, high byte first: 0x01 0xE0 is
  // 480. The zeroed header makes an unreadable file give 0, which throws below.
  const int division = header[12] << 8 | header[13];
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setint(settings, "synth.polyphony", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  fluid_player_t* player = new_fluid_player(synth);
  fluid_player_add(player, tune.c_str());
  fluid_player_play(player);
  float left[64], right[64];
  fluid_synth_write_float(synth, 64, left, 0, 1, right, 0, 1);  // the player loads the file here
  // Ticks times microseconds per quarter, over ticks per quarter: 9600 ticks at 500000 and 480
  // make 10 s. One tempo is applied to the whole tune.
  const double seconds =
      double(fluid_player_get_total_ticks(player)) * fluid_player_get_midi_tempo(player) / division / 1e6;
  // The player uses the synth and the synth uses the settings, so they go in this order, and
  // before the throw so that nothing leaks.
  delete_fluid_player(player);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  if (division <= 0 || seconds <= 0) throw std::runtime_error("no length for " + tune.string());
  return seconds;
}

Match BestMatch(std::span<const float> sound, std::span<const float> part, long from, long to) {
  double partEnergy = 0;
  for (const float x : part) partEnergy += double(x) * x;
  // The energy of every stretch of the sound from a running sum.
  std::vector<double> energyBefore(sound.size() + 1, 0.0);
  // For the sound 1, 2, 3 the sums are 0, 1, 5, 14, and the two samples from place 1 have energy
  // 14 - 1 = 13.
  for (std::size_t i = 0; i < sound.size(); ++i) energyBefore[i + 1] = energyBefore[i] + double(sound[i]) * sound[i];
  // A correlation is never below -1, so -2 remains only when the part fits at no place in the
  // range.
  Match best{from, -2};
  for (long at = std::max(0L, from); at <= to && at + long(part.size()) <= long(sound.size()); ++at) {
    double product = 0;
    for (std::size_t i = 0; i < part.size(); ++i) product += double(part[i]) * sound[std::size_t(at) + i];
    const double energy = energyBefore[std::size_t(at) + part.size()] - energyBefore[std::size_t(at)];
    // Dividing by both energies makes loudness irrelevant: a copy at half volume still scores 1.
    // The tiny term turns silence into 0 instead of 0 / 0.
    const double correlation = product / std::sqrt(partEnergy * energy + 1e-30);
    if (correlation > best.correlation) best = {at, correlation};
  }
  return best;
}

}  // namespace powapon::testing
