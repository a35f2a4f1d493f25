// The web edition's SoundFont, TimGM6mb cut down to what the tunes play, renders each shipped tune
// sample for sample as the whole TimGM6mb does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "music/background_play.h"
#include "music/device/fluid_channel_synth.h"
#include "music/tune_file.h"
#include "music/tune_round.h"
#include "support/temp_folder.h"
#include "tools/make_sound_font_subset/played_notes.h"
#include "tools/make_sound_font_subset/subset.h"

namespace powapon::testing {
namespace {

std::shared_ptr<const Tune> ShippedTune(const std::string& name) {
  return std::make_shared<const Tune>(ReadTune(std::string(POWAPON_APP_DIR "/dat/") + name));
}

// Two rounds back to back, each on a set of its own as the stream plays them, and the ringing of
// the second: the four planes of every block, one block after another.
std::vector<float> TwoRoundsAndTheirRinging(const std::string& soundFont, const std::shared_ptr<const Tune>& tune) {
  FluidChannelSynth synth(soundFont);
  TuneRound first(tune, 0, 0);
  TuneRound second(tune, 1, first.End());
  constexpr int kBlock = BackgroundPlay::kSynthBlock;
  const std::int64_t end = second.End() + BackgroundPlay::kRingOutFrames;
  std::vector<float> sound(std::size_t(end + kBlock) * 2 * ChannelSynth::kSets);
  std::size_t at = 0;
  for (std::int64_t frame = 0; frame < end; frame += kBlock, at += 4 * kBlock) {
    if (frame == second.Start()) synth.Reset(1, false);
    first.SendUntil(frame, synth);
    if (frame >= second.Start()) second.SendUntil(frame, synth);
    float* planes[] = {&sound[at], &sound[at + kBlock], &sound[at + 2 * kBlock], &sound[at + 3 * kBlock]};
    synth.Render(kBlock, planes);
  }
  sound.resize(at);
  return sound;
}

// Where two renderings first differ, in seconds; a negative number when they are the same.
double FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size()) return 0;
  const auto [left, right] =
      std::mismatch(a.begin(), a.end(), b.begin(), [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; });
  if (left == a.end()) return -1;
  const auto block = std::size_t(left - a.begin()) / (4 * BackgroundPlay::kSynthBlock);
  return double(block * BackgroundPlay::kSynthBlock) / BackgroundPlay::kSampleRate;
}

double Peak(const std::vector<float>& sound) {
  double peak = 0;
  for (const float point : sound) peak = std::max(peak, double(std::abs(point)));
  return peak;
}

class SiteSoundFontTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SiteSoundFontTest, RendersTheTuneBitForBitAsTheWholeFontDoes) {
  const auto tune = ShippedTune(GetParam());
  const std::vector<float> whole = TwoRoundsAndTheirRinging(POWAPON_SOUNDFONT, tune);
  const std::vector<float> site = TwoRoundsAndTheirRinging(POWAPON_SITE_SOUNDFONT, tune);
  ASSERT_GT(Peak(whole), 0.1);
  EXPECT_LT(FirstDifference(whole, site), 0)
      << "the site's SoundFont sounds otherwise from " << FirstDifference(whole, site) << " s on";
}

INSTANTIATE_TEST_SUITE_P(Tunes, SiteSoundFontTest, ::testing::Values("uu.mid", "88.mid"),
                         [](const auto& param) { return std::string(param.param[0] == 'u' ? "uu" : "n88"); });

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The comparison above finds a font that lacks what a tune plays: one cut down to uu.mid alone
// renders 88.mid otherwise.
TEST(SiteSoundFontTest, ACutThatLeavesOutATunesZonesRendersItOtherwise) {
  using namespace sound_font_subset;
  const SoundFontFile whole = ReadSoundFontFile(FileBytes(POWAPON_SOUNDFONT));
  const std::vector<std::uint8_t> cut = WriteSoundFontFile(Subset(whole, NotesOf(ShippedTune("uu.mid")->score)));
  TempFolder folder;
  const std::string cutFile = (folder.Path() / "uu-only.sf2").string();
  std::ofstream(cutFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));

  const auto tune = ShippedTune("88.mid");
  EXPECT_GE(FirstDifference(TwoRoundsAndTheirRinging(POWAPON_SOUNDFONT, tune), TwoRoundsAndTheirRinging(cutFile, tune)),
            0);
}

}  // namespace
}  // namespace powapon::testing
