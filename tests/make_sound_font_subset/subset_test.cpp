// Cutting a SoundFont down to the notes played: which records stay, and that they stay whole.
#include "tools/make_sound_font_subset/subset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "make_sound_font_subset/small_font.h"

namespace powapon::testing {
namespace {

using namespace sound_font_subset;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Names = std::vector<std::string>;

struct KeptCase {
  const char* name;
  PlayedNotes notes;
  Names presets;
  Names instruments;
  Names samples;
};

class KeptRecordsTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptRecordsTest, KeepsWhatTheNotesReach) {
  const KeptCase& c = GetParam();
  const SoundFontFile subset = Subset(SmallFont(), c.notes);
  EXPECT_EQ(NamesOf(subset.presets), c.presets);
  EXPECT_EQ(NamesOf(subset.instruments), c.instruments);
  EXPECT_EQ(NamesOf(subset.samples), c.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, KeptRecordsTest,
    ::testing::Values(
        KeptCase{"LowNoteKeepsTheLowZoneAlone", Plays({{{0, 0}, {{40, 100}}}}), {"Piano"}, {"keys"}, {"low"}},
        KeptCase{"NotesOnBothSidesOfTheSplit",
                 Plays({{{0, 0}, {{40, 100}, {70, 100}}}}),
                 {"Piano"},
                 {"keys"},
                 {"low", "high"}},
        KeptCase{"SoftNoteReachesThePadAndItsStereoPartner",
                 Plays({{{0, 1}, {{60, 30}}}}),
                 {"Soft"},
                 {"pad"},
                 {"left", "right"}},
        KeptCase{"LoudNoteOfTheSamePresetReachesAnotherInstrument",
                 Plays({{{0, 1}, {{60, 100}}}}),
                 {"Soft"},
                 {"keys"},
                 {"high"}},
        KeptCase{"DrumNoteKeepsTheZoneOfItsKeyAlone", Plays({{{128, 0}, {{38, 100}}}}), {"Kit"}, {"kit"}, {"snare"}},
        KeptCase{"BankSelectsItsOwnPreset", Plays({{{8, 0}, {{40, 100}}}}), {"Bright"}, {"keys"}, {"low"}},
        KeptCase{"PresetChosenButNeverPlayedKeepsNoZone", Plays({{{0, 0}, {}}}), {"Piano"}, {}, {}},
        KeptCase{"PresetTheFontLacksIsPassedOver", Plays({{{0, 5}, {{60, 100}}}}), {}, {}, {}},
        KeptCase{"RecordsKeepTheFontsOrder",
                 Plays({{{128, 0}, {{36, 100}}}, {{0, 0}, {{70, 100}}}}),
                 {"Piano", "Kit"},
                 {"keys", "kit"},
                 {"high", "kick"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The points from a sample's start to the last of the 46 after its end.
std::vector<std::int16_t> PointsOf(const SoundFontFile& font, std::size_t sample) {
  const SampleHeader& header = font.samples[sample];
  return {font.points.begin() + header.start, font.points.begin() + header.end + 46};
}

// The kit's zone names the kit's sample by its new number, and the preset the kit's instrument by
// its own; each kept sample keeps its points, the ones after it and its loop where they were.
TEST(SubsetTest, RenumbersWhatZonesNameAndMovesSamplesWhole) {
  const SoundFontFile font = SmallFont();
  const SoundFontFile subset = Subset(font, Plays({{{128, 0}, {{38, 100}}}, {{0, 0}, {{70, 100}}}}));

  ASSERT_EQ(NamesOf(subset.samples), (Names{"high", "snare"}));
  EXPECT_EQ(subset.presetGenerators[subset.presetBags[1].generator].amount, 1);  // Kit names "kit"
  const std::size_t kitZone = subset.instruments[1].bag;
  EXPECT_EQ(subset.instrumentGenerators[subset.instrumentBags[kitZone].generator + 1].amount, 1);  // "snare"
  EXPECT_EQ(subset.points.size(), 2u * 56);
  EXPECT_EQ(PointsOf(subset, 0), PointsOf(font, 1));
  EXPECT_EQ(PointsOf(subset, 1), PointsOf(font, 5));
  EXPECT_EQ(subset.samples[1].start, 56u);
  EXPECT_EQ(subset.samples[1].loopStart - subset.samples[1].start, 2u);
  EXPECT_EQ(subset.samples[1].loopEnd - subset.samples[1].start, 8u);
}

TEST(SubsetTest, KeepsGlobalZonesWithTheirGeneratorsAndModulators) {
  const SoundFontFile font = SmallFont();
  const SoundFontFile subset = Subset(font, Plays({{{0, 1}, {{60, 100}}}}));

  // Soft: its global zone and its loud zone; keys: its global zone and its high zone.
  ASSERT_EQ(subset.presetBags.size(), 3u);
  EXPECT_EQ(subset.presetGenerators[0].type, 17);
  EXPECT_EQ(subset.presetGenerators[0].amount, 100);
  EXPECT_THAT(subset.presetModulators, ElementsAre(font.presetModulators[0], font.presetModulators.back()));
  ASSERT_EQ(subset.instrumentBags.size(), 3u);
  EXPECT_EQ(subset.instrumentGenerators[0].amount, 9000);
  EXPECT_THAT(subset.instrumentModulators, ElementsAre(font.instrumentModulators[0], font.instrumentModulators.back()));
}

TEST(SubsetTest, StereoPartnersNameEachOtherByTheirNewNumbers) {
  const SoundFontFile subset = Subset(SmallFont(), Plays({{{0, 1}, {{60, 30}}}}));
  ASSERT_EQ(NamesOf(subset.samples), (Names{"left", "right"}));
  EXPECT_EQ(subset.samples[0].link, 1);
  EXPECT_EQ(subset.samples[1].link, 0);
}

// Samples whose points overlap keep sharing them, each at its distance from the other; a 24-bit
// font's low bytes go with their points.
TEST(SubsetTest, OverlappingSamplesKeepSharingTheirPoints) {
  SoundFontFile font = SmallFont();
  font.samples[1].start = font.samples[0].end + 20;
  font.samples[1].end = font.samples[1].start + 10;
  font.lowBytes.emplace();
  for (std::size_t i = 0; i < font.points.size(); ++i) font.lowBytes->push_back(std::uint8_t(3 * i));
  const SoundFontFile subset = Subset(font, Plays({{{0, 0}, {{40, 100}, {70, 100}}}}));

  ASSERT_EQ(NamesOf(subset.samples), (Names{"low", "high"}));
  EXPECT_EQ(subset.points.size(), 86u);  // low's 10 points, 20 more, and high's 10 and 46
  EXPECT_EQ(subset.samples[1].start - subset.samples[0].start, 30u);
  EXPECT_EQ(PointsOf(subset, 1), PointsOf(font, 1));
  ASSERT_TRUE(subset.lowBytes);
  EXPECT_THAT(*subset.lowBytes, ElementsAreArray(font.lowBytes->begin(), font.lowBytes->begin() + 86));
}

// The cut font is a SoundFont file that reads back as it was written.
TEST(SubsetTest, WritesAFileThatReadsBack) {
  const SoundFontFile subset = Subset(SmallFont(), Plays({{{0, 1}, {{60, 30}, {60, 100}}}, {{128, 0}, {{36, 90}}}}));
  const std::vector<std::uint8_t> bytes = WriteSoundFontFile(subset);
  EXPECT_EQ(WriteSoundFontFile(ReadSoundFontFile(bytes)), bytes);
  EXPECT_EQ(NamesOf(ReadSoundFontFile(bytes).samples), (Names{"high", "left", "right", "kick"}));
}

struct MissingCase {
  const char* name;
  PlayedNotes notes;
  const char* error;  // empty: none
};

class MissingPresetTest : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingPresetTest, RefusesOnlyAPresetAskedForThatTheFontLacks) {
  const MissingCase& c = GetParam();
  if (std::string(c.error).empty()) {
    EXPECT_NO_THROW(CheckPresets(SmallFont(), c.notes));
    return;
  }
  try {
    CheckPresets(SmallFont(), c.notes);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(c.error));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Presets, MissingPresetTest,
    ::testing::Values(
        MissingCase{"PresentPresets", Plays({{{0, 1}, {}}, {{128, 0}, {{36, 90}}}}), ""},
        MissingCase{"ProgramTheFontLacks", Plays({{{0, 7}, {}}}, 2), "channel 3 asks for bank 0 program 7"},
        MissingCase{"BankWithoutThatProgram", Plays({{{8, 1}, {{60, 90}}}}, 0), "channel 1 asks for bank 8 program 1"},
        MissingCase{"DrumKitTheFontLacks", Plays({{{128, 5}, {{36, 90}}}}, 9),
                    "channel 10 asks for bank 128 program 5"},
        // A reset chooses a preset for every channel, also one that no note plays.
        MissingCase{"MissingPresetOnlyAResetChose", Plays({{{0, 0}, {}}, {{128, 3}, {}}}, std::nullopt), ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace powapon::testing
