// The program's own two tunes, as the build writes them into the app folder, rendered offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "music/background_play.h"
#include "music/device/fluid_channel_synth.h"
#include "music/offline_player.h"
#include "music/sound_font.h"
#include "music/tune_round.h"

namespace powapon::testing {
namespace {

using V = TMPNotifyValues;

class TuneTest : public ::testing::TestWithParam<const char*> {};

// One round and the start of the next: the tune lasts half a minute to a minute, holds no
// silence (no stretch of half a second falls quiet, not even where it starts over), and does
// not clip.
TEST_P(TuneTest, LoopsForHalfAMinuteToAMinuteWithoutFallingSilent) {
  OfflinePlayer rig(POWAPON_APP_DIR "/");
  rig.PlayMusic(GetParam());
  while (rig.Count(V::nvSuccessful) == 0 && rig.Now() < 61) rig.Listen(1.0);
  ASSERT_EQ(rig.Count(V::nvSuccessful), 1);
  // The end is reported a moment before it is heard.
  const double length =
      rig.ReportTimes(V::nvSuccessful)[0] + BackgroundPlay::kReportAheadFrames / BackgroundPlay::kSampleRate;
  rig.Listen(3.0);

  EXPECT_GE(length, 30.0);
  EXPECT_LE(length, 60.0);
  EXPECT_GT(rig.QuietestStretch(0, length + 3, 0.5), 0.01);
  EXPECT_GT(rig.Loudness(0, length), 0.03);
  EXPECT_LT(rig.Peak(), 1.0);
  EXPECT_EQ(rig.Underruns(), 0);
  RecordProperty("seconds", std::to_string(length));
  RecordProperty("loudness", std::to_string(rig.Loudness(0, length)));
  RecordProperty("quietest_half_second", std::to_string(rig.QuietestStretch(0, length + 3, 0.5)));
  RecordProperty("peak", std::to_string(rig.Peak()));
}

// Two rounds back to back with the synthesizer set up as the program sets it up: the most voices
// sounding at once, the notes of the first round ringing into the second included, stay below the
// polyphony, so FluidSynth never has to cut a note short to make room for another.
TEST_P(TuneTest, NeverRunsOutOfVoices) {
  const auto soundFont = FindSoundFont(kSoundFontFolder);
  ASSERT_TRUE(soundFont) << "no SoundFont in " << kSoundFontFolder;
  auto tune = std::make_shared<const Tune>(ReadTune(std::string(POWAPON_APP_DIR "/dat/") + GetParam()));
  FluidChannelSynth synth(*soundFont);
  TuneRound first(tune, 0, 0);
  TuneRound second(tune, 1, first.End());

  constexpr int kBlock = BackgroundPlay::kSynthBlock;
  std::vector<float> sound(4 * kBlock);
  float* planes[] = {&sound[0], &sound[kBlock], &sound[2 * kBlock], &sound[3 * kBlock]};
  int mostVoices = 0;
  // Two rounds and the ringing of the second.
  for (std::int64_t at = 0; at < second.End() + 3 * std::int64_t(BackgroundPlay::kSampleRate); at += kBlock) {
    first.SendUntil(at, synth);
    if (at >= second.Start()) second.SendUntil(at, synth);
    synth.Render(kBlock, planes);
    mostVoices = std::max(mostVoices, synth.ActiveVoices());
  }

  EXPECT_GT(mostVoices, 0);
  EXPECT_LT(mostVoices, BackgroundPlay::kPolyphony);
  RecordProperty("most_voices", std::to_string(mostVoices));
}

INSTANTIATE_TEST_SUITE_P(Tunes, TuneTest, ::testing::Values("uu.mid", "88.mid"),
                         [](const auto& param) { return std::string(param.param[0] == 'u' ? "uu" : "n88"); });

}  // namespace
}  // namespace powapon::testing
