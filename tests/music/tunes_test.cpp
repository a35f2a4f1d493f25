// The program's own two tunes, as the build writes them into the app folder, rendered offline.
#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "music/background_play.h"
#include "music/offline_player.h"
#include "music/sound_font.h"

namespace powapon::test {
namespace {

using V = TMPNotifyValues;

class TuneTest : public ::testing::TestWithParam<const char*> {};

// One round and the start of the next: the tune lasts half a minute to a minute, holds no
// silence (no stretch of half a second falls quiet, not even where it starts over), and does
// not clip.
TEST_P(TuneTest, LoopsForHalfAMinuteToAMinuteWithoutFallingSilent) {
  OfflinePlayer rig(POWAPON_APP_DIR "/");
  rig.PlayMusic(GetParam());
  while (rig.Count(V::nvSuccessful) == 0 && rig.Now() < 61) rig.Render(1.0);
  ASSERT_EQ(rig.Count(V::nvSuccessful), 1);
  const double length = rig.ReportTimes(V::nvSuccessful)[0];
  rig.Render(3.0);

  EXPECT_GE(length, 30.0);
  EXPECT_LE(length, 60.0);
  EXPECT_GT(rig.QuietestStretch(0, length + 3, 0.5), 0.01);
  EXPECT_GT(rig.Loudness(0, length), 0.03);
  EXPECT_LT(rig.Peak(), 1.0);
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
  std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings(new_fluid_settings(),
                                                                              &delete_fluid_settings);
  ApplyBackgroundPlaySettings(settings.get());
  std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth(new_fluid_synth(settings.get()),
                                                                      &delete_fluid_synth);
  ASSERT_NE(fluid_synth_sfload(synth.get(), soundFont->c_str(), 1), FLUID_FAILED);
  std::unique_ptr<fluid_player_t, decltype(&delete_fluid_player)> player(new_fluid_player(synth.get()),
                                                                        &delete_fluid_player);
  const std::string tune = std::string(POWAPON_APP_DIR "/dat/") + GetParam();
  ASSERT_EQ(fluid_player_add(player.get(), tune.c_str()), FLUID_OK);
  fluid_player_set_loop(player.get(), 2);
  ASSERT_EQ(fluid_player_play(player.get()), FLUID_OK);

  constexpr int kBlock = 64;
  float left[kBlock];
  float right[kBlock];
  int mostVoices = 0;
  // Two rounds of at most a minute each, with room to spare.
  const auto mostFrames = static_cast<long>(150 * BackgroundPlay::kSampleRate);
  for (long frames = 0; fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING && frames < mostFrames;
       frames += kBlock) {
    fluid_synth_write_float(synth.get(), kBlock, left, 0, 1, right, 0, 1);
    mostVoices = std::max(mostVoices, fluid_synth_get_active_voice_count(synth.get()));
  }

  EXPECT_GT(mostVoices, 0);
  EXPECT_LT(mostVoices, BackgroundPlay::kPolyphony);
  RecordProperty("most_voices", std::to_string(mostVoices));
}

INSTANTIATE_TEST_SUITE_P(Tunes, TuneTest, ::testing::Values("uu.mid", "88.mid"),
                         [](const auto& param) { return std::string(param.param[0] == 'u' ? "uu" : "n88"); });

}  // namespace
}  // namespace powapon::test
