// Any bytes as a tune file: the open refuses them, or the tune plays (or stays silent) for a
// moment, stops, goes on, runs to its end where it is short and closes, without a crash or a hang.
// The bytes reach the MIDI reader, which checks them as it reads, and the rounds that send the score
// to FluidSynth.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "music/device/fluid_channel_synth.h"
#include "music/music_stream.h"
#include "music/sound_font.h"
#include "music/tune_file.h"

namespace {

powapon::MusicStream& Stream() {
  static powapon::MusicStream* stream = [] {
    auto* made = new powapon::MusicStream([](std::uint64_t, powapon::PlayOutcome) {}, nullptr);
    if (const auto soundFont = powapon::FindSoundFont(powapon::kSoundFontFolder)) {
      made->Attach(std::make_unique<powapon::FluidChannelSynth>(*soundFont));
    }
    made->Restarted(0);
    return made;
  }();
  return *stream;
}

// Plays on as an output does, and hears everything at once.
void Listen(int pieces) {
  static float sound[2 * 1024];
  static std::int64_t written = 0;
  for (int i = 0; i < pieces; ++i) {
    if (Stream().RestartWanted()) Stream().Restarted(written);
    written += Stream().Fill(sound, 1024);
    Stream().Heard(written);
    if (Stream().AwaitingRepeat()) Stream().DropRepeat();
  }
}

// What the rounds rely on of a score: its messages in time order, none after its end, and every
// system-exclusive body inside the score.
void CheckScore(const powapon::Score& score) {
  std::int64_t last = 0;
  for (const powapon::ScoreEvent& event : score.events) {
    if (event.frame < last || event.frame > score.length) __builtin_trap();
    if (std::size_t{event.sysexAt} + event.sysexLength > score.sysex.size()) __builtin_trap();
    last = event.frame;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<const powapon::Tune> tune;
  try {
    tune = std::make_shared<const powapon::Tune>(powapon::CheckTune({data, data + size}));
  } catch (const std::runtime_error&) {
    return 0;
  }
  CheckScore(tune->score);
  static std::uint64_t playId = 0;
  Stream().Open(tune);
  Stream().Play(++playId);
  Listen(4);
  Stream().Stop();
  Stream().Play(++playId);
  Listen(4);
  Stream().Close();
  return 0;
}
