// The web edition's SoundFonts, TimGM6mb cut down to what the tunes play, render each shipped tune
// sample for sample as the whole TimGM6mb does: the title tune's from its own font alone, and from
// that font with the font of both tunes loaded into the same synthesizer while it plays, as the
// page loads them.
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

// When a second SoundFont is loaded into the synthesizer.
enum class Added { Never, BeforeTheFirstRound, InTheFirstRound, BetweenTheRounds };

constexpr int kBlock = BackgroundPlay::kSynthBlock;

// Two rounds back to back, each on a set of its own as the stream plays them, and the ringing of
// the second: the four planes of every block, one block after another. The synthesizer starts with
// `soundFont`, and loads `added` between two blocks as `when` says.
std::vector<float> TwoRoundsAndTheirRinging(const std::string& soundFont, const std::shared_ptr<const Tune>& tune,
                                            Added when = Added::Never, const std::string& added = {}) {
  FluidChannelSynth synth(soundFont);
  TuneRound first(tune, 0, 0);
  TuneRound second(tune, 1, first.End());
  const std::int64_t end = second.End() + BackgroundPlay::kRingOutFrames;
  const std::int64_t addedAt = when == Added::BeforeTheFirstRound ? 0
                               : when == Added::InTheFirstRound   ? first.End() / 2 / kBlock * kBlock
                               : when == Added::BetweenTheRounds  ? second.Start()
                                                                  : -1;
  std::vector<float> sound(std::size_t(end + kBlock) * 2 * ChannelSynth::kSets);
  std::size_t at = 0;
  for (std::int64_t frame = 0; frame < end; frame += kBlock, at += 4 * kBlock) {
    if (frame == addedAt) synth.AddSoundFont(added);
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
  const auto block = std::size_t(left - a.begin()) / (4 * kBlock);
  return double(block * kBlock) / BackgroundPlay::kSampleRate;
}

double Peak(const std::vector<float>& sound) {
  double peak = 0;
  for (const float point : sound) peak = std::max(peak, double(std::abs(point)));
  return peak;
}

struct SiteCase {
  const char* name;
  const char* tune;
  const char* soundFont;
  Added when = Added::Never;
};

class SiteSoundFontTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SiteSoundFontTest, RendersTheTuneBitForBitAsTheWholeFontDoes) {
  const SiteCase& site = GetParam();
  const auto tune = ShippedTune(site.tune);
  const std::vector<float> whole = TwoRoundsAndTheirRinging(POWAPON_SOUNDFONT, tune);
  const std::vector<float> cut = TwoRoundsAndTheirRinging(site.soundFont, tune, site.when, POWAPON_SITE_SOUNDFONT);
  ASSERT_GT(Peak(whole), 0.1);
  EXPECT_LT(FirstDifference(whole, cut), 0)
      << "the site's SoundFont sounds otherwise from " << FirstDifference(whole, cut) << " s on";
}

INSTANTIATE_TEST_SUITE_P(
    Tunes, SiteSoundFontTest,
    ::testing::Values(
        SiteCase{"uu", "uu.mid", POWAPON_SITE_SOUNDFONT}, SiteCase{"n88", "88.mid", POWAPON_SITE_SOUNDFONT},
        SiteCase{"uuFromTheTitleFont", "uu.mid", POWAPON_SITE_TITLE_SOUNDFONT},
        SiteCase{"uuWithBothLoadedInTheFirstRound", "uu.mid", POWAPON_SITE_TITLE_SOUNDFONT, Added::InTheFirstRound},
        SiteCase{"uuWithBothLoadedBetweenTheRounds", "uu.mid", POWAPON_SITE_TITLE_SOUNDFONT, Added::BetweenTheRounds},
        SiteCase{"n88WithBothLoaded", "88.mid", POWAPON_SITE_TITLE_SOUNDFONT, Added::BeforeTheFirstRound}),
    [](const auto& param) { return std::string(param.param.name); });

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
