// The FluidSynth synthesizer as the program sets it up.
#include "music/fluid_channel_synth.h"

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace powapon::testing
