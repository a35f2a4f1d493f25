// The FluidSynth synthesizer as the program sets it up.
#include "music/device/fluid_channel_synth.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "music/sound_font.h"

namespace powapon::testing {
namespace {

// Only the samples of the presets a tune selects are loaded, so any SoundFont costs little.
TEST(FluidChannelSynthTest, SettingsLoadSamplesOnlyWhenATuneNeedsThem) {
  const std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(FluidChannelSynth::NewSettings(),
                                                                                delete_fluid_settings);
  ASSERT_NE(settings, nullptr);
  int dynamic = 0;
  ASSERT_EQ(fluid_settings_getint(settings.get(), "synth.dynamic-sample-loading", &dynamic), FLUID_OK);
  EXPECT_EQ(dynamic, 1);
}

// "Use for rhythm part" on channel 11 (GS part A), played on the second set: the drums go to that
// set's channel 11 only, not to the first set's, nor to the synthesizer channel FluidSynth itself
// would take for part A.
TEST(FluidChannelSynthTest, PartMessageReachesThatPartsChannelInItsOwnSet) {
  const auto soundFont = FindSoundFont(kSoundFontFolder);
  ASSERT_TRUE(soundFont) << "no SoundFont in " << kSoundFontFolder;
  FluidChannelSynth synth(*soundFont);
  Score score;
  score.sysex = {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x01, 0x10};
  const ScoreEvent rhythm{.status = 0xF0, .sysexLength = 9};

  synth.Send(1, rhythm, score);
  EXPECT_EQ(synth.BankOf(1, 10), 128);
  EXPECT_EQ(synth.BankOf(0, 10), 0);
  EXPECT_EQ(synth.BankOf(0, 5), 0);  // FluidSynth's own channel 10

  score.sysex[7] = 0x00;  // back to a part that plays notes
  synth.Send(1, rhythm, score);
  EXPECT_EQ(synth.BankOf(1, 10), 0);
}

// A second SoundFont that will not load is refused with the reason, and the synthesizer plays on
// from the first, its channels' presets as they were.
TEST(FluidChannelSynthTest, ASecondSoundFontThatWillNotLoadLeavesTheFirst) {
  const auto soundFont = FindSoundFont(kSoundFontFolder);
  ASSERT_TRUE(soundFont) << "no SoundFont in " << kSoundFontFolder;
  FluidChannelSynth synth(*soundFont);
  EXPECT_THROW(synth.AddSoundFont("/nonexistent/more.sf2"), std::runtime_error);
  EXPECT_EQ(synth.BankOf(0, 9), 128);
  EXPECT_EQ(synth.BankOf(1, 0), 0);
}

}  // namespace
}  // namespace powapon::testing
