// Reading a SoundFont's chunks and records, and refusing a file whose records do not hold together.
#include "tools/make_sound_font_subset/sound_font_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "make_sound_font_subset/small_font.h"

namespace powapon::testing {
namespace {

using namespace sound_font_subset;

TEST(SoundFontFileTest, ReadsBackEveryRecordItWrote) {
  SoundFontFile font = SmallFont();
  // One low byte for each point left after the next line drops one: the small font's 336 points
  // become 335, and so do the low bytes.
  font.lowBytes = std::vector<std::uint8_t>(font.points.size() - 1, 7);
  font.points.pop_back();  // an odd number of points, so that sm24 needs its padding
  const std::vector<std::uint8_t> bytes = WriteSoundFontFile(font);
  const SoundFontFile read = ReadSoundFontFile(bytes);
  EXPECT_EQ(read.info, font.info);
  EXPECT_EQ(read.points, font.points);
  EXPECT_EQ(read.lowBytes, font.lowBytes);
  EXPECT_EQ(NamesOf(read.presets), NamesOf(font.presets));
  EXPECT_EQ(read.presetModulators, font.presetModulators);
  // Writing the font again and comparing bytes also covers tables not compared above, such as the
  // zones and their generators.
  EXPECT_EQ(WriteSoundFontFile(read), bytes);
}

// One way to spoil a file: `spoil` either changes the font and leaves the bytes empty, or fills
// the bytes itself, and then the font is not written again. `reason` need only be a part of the
// error's text.
struct RefusedCase {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&, SoundFontFile&)> spoil;
  const char* reason;
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, SaysWhy) {
  SoundFontFile font = SmallFont();
  std::vector<std::uint8_t> bytes;
  GetParam().spoil(bytes, font);
  // Outside the try block, so an exception while writing the spoiled font fails the test instead
  // of passing for the reader's refusal.
  if (bytes.empty()) bytes = WriteSoundFontFile(font);
  try {
    ReadSoundFontFile(bytes);
    // Reached only when the read throws nothing; without it an accepted file would pass.
    ADD_FAILURE() << "read";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr(GetParam().reason));
  }
}

// Instruments are numbered 0 to 2 and samples 0 to 5, so 3 and 6 are the first numbers that name
// none, those of the terminal records. The data has 6 * 56 = 336 points, so an end of 400 lies
// past it.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    ::testing::Values(
        RefusedCase{"NotRiff", [](auto& bytes, auto&) { bytes = {'R', 'I', 'F', 'X', 4, 0, 0, 0, 's', 'f', 'b', 'k'}; },
                    "no RIFF header"},
        RefusedCase{"CutShort",
                    [](auto& bytes, auto& font) {
                      bytes = WriteSoundFontFile(font);
                      // The sizes in the chunk headers still count the 30 bytes removed here.
                      bytes.resize(bytes.size() - 30);
                    },
                    "cut short"},
        RefusedCase{"WithoutItsPresets",
                    [](auto& bytes, auto& font) {
                      bytes = WriteSoundFontFile(font);
                      // The - 1 leaves out the literal's closing null, which does not follow the
                      // identifier in the file. Changing one letter keeps every size and offset as
                      // it was.
                      const auto pdta =
                          std::search(bytes.begin(), bytes.end(), std::begin("pdta"), std::end("pdta") - 1);
                      *pdta = 'x';
                    },
                    "no pdta list"},
        RefusedCase{"ZoneNamingAMissingInstrument", [](auto&, auto& font) { font.presetGenerators[0].amount = 3; },
                    "a zone names a missing instrument"},
        RefusedCase{"ZoneNamingAMissingSample",
                    [](auto&, auto& font) { font.instrumentGenerators.end()[-2].amount = 6; },
                    "a zone names a missing sample"},
        RefusedCase{"ZonesOutOfOrder", [](auto&, auto& font) { font.presets[2].bag = 0; },
                    "a preset's zones out of order"},
        RefusedCase{"GeneratorsPastTheirTable", [](auto&, auto& font) { font.presetBags[1].generator = 60; },
                    "a zone's generators out of order or range"},
        RefusedCase{"SamplePastTheData", [](auto&, auto& font) { font.samples[5].end = 400; },
                    "a sample outside the sample data"},
        RefusedCase{"StereoSampleLinkedToNone", [](auto&, auto& font) { font.samples[2].link = 6; },
                    "a sample linked to none"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace powapon::testing
