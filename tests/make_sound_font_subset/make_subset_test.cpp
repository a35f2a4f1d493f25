// The tool as the build runs it: the font and the tunes from files, the cut font to a file, and a
// tune that asks for a preset the font lacks stopping the build.
#include "tools/make_sound_font_subset/make_subset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "make_sound_font_subset/small_font.h"
#include "support/bmp_writer.h"
#include "support/read_bytes.h"
#include "support/temp_folder.h"
#include "tools/make_midi/midi_writer.h"

namespace powapon::testing {
namespace {

using namespace sound_font_subset;
using ::testing::HasSubstr;

class MakeSubsetTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so folder_ is ready here although it is declared
  // last.
  MakeSubsetTest() { WriteFile(Font(), WriteSoundFontFile(SmallFont())); }

  std::string Font() const { return (folder_.Path() / "small.sf2").string(); }
  // The fixture does not create the web folder, so a run that succeeds has to.
  std::string Output() const { return (folder_.Path() / "web" / "cut.sf2").string(); }
  // A tune of one beat with these messages at its start.
  std::string Tune(const std::string& name, const std::vector<std::vector<std::uint8_t>>& messages) const {
    make_midi::MidiTrack track;
    // All messages share tick 0, so the running index is their sort order: it keeps a bank select
    // before its program change and that before the note.
    for (const auto& bytes : messages) track.push_back({0, int(track.size()), bytes});
    const std::string path = (folder_.Path() / name).string();
    WriteFile(path, make_midi::EncodeMidiFile(480, {track}, 480));
    return path;
  }
  int Make(const std::vector<std::string>& tunes) { return MakeSubset(Font(), Output(), tunes, report_, errors_); }

  // Both streams gather text over all the calls of one test, so a later check also sees what
  // earlier calls wrote.
  std::ostringstream report_;
  std::ostringstream errors_;

 private:
  TempFolder folder_{"powapon-subset-"};
};

TEST_F(MakeSubsetTest, WritesTheCutFontAndItsSizes) {
  // Key 40 lies in the piano's zone for keys 0 to 59, which plays "low"; key 36 on channel 10
  // plays "kick". The other four samples must be gone from the cut font.
  const std::string piano = Tune("piano.mid", {{0x90, 40, 100}});
  const std::string kit = Tune("kit.mid", {{0x99, 36, 100}});
  ASSERT_EQ(Make({piano, kit}), 0) << errors_.str();

  const auto written = ReadBytes(Output());
  ASSERT_TRUE(written);
  const SoundFontFile cut = ReadSoundFontFile(std::vector<std::uint8_t>(written->begin(), written->end()));
  EXPECT_EQ(NamesOf(cut.samples), (std::vector<std::string>{"low", "kick"}));
  EXPECT_THAT(report_.str(), HasSubstr("cut.sf2: " + std::to_string(written->size()) + " bytes"));
  EXPECT_THAT(report_.str(), HasSubstr("piano.mid alone"));
  EXPECT_THAT(report_.str(), HasSubstr("kit.mid alone"));
}

TEST_F(MakeSubsetTest, TuneAskingForAPresetTheFontLacksStopsTheBuild) {
  const std::string good = Tune("good.mid", {{0x90, 40, 100}});
  // Status 0xB3 carries channel 3 counted from 0, which the message reports as channel 4. The
  // small font's bank 8 has program 0 only, so program 4 is lacking.
  const std::string lacking = Tune("lacking.mid", {{0xB3, 0, 8}, {0xC3, 4}, {0x93, 60, 100}});
  EXPECT_EQ(Make({good, lacking}), 1);
  EXPECT_THAT(errors_.str(), HasSubstr(lacking + ": channel 4 asks for bank 8 program 4"));
  EXPECT_THAT(errors_.str(), HasSubstr("small.sf2"));
  // The good tune comes first, yet it must not lead to an output file.
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(MakeSubsetTest, UnreadableInputsAreNamed) {
  EXPECT_EQ(MakeSubset(Font() + ".gone", Output(), {Tune("a.mid", {{0x90, 40, 100}})}, report_, errors_), 1);
  EXPECT_THAT(errors_.str(), HasSubstr("small.sf2.gone: cannot open"));
  // The font serves as a file that opens but holds no MIDI data, so this fails later than a
  // missing file does.
  EXPECT_EQ(Make({Font()}), 1);
  EXPECT_THAT(errors_.str(), HasSubstr(Font() + ": not a standard MIDI file"));
  EXPECT_FALSE(std::filesystem::exists(Output() + ".part"));
}

}  // namespace
}  // namespace powapon::testing
