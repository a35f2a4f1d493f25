// Which presets a tune's channels play, as FluidSynth's channels take the messages the stream sends.
#include "tools/make_sound_font_subset/played_notes.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace powapon::testing {
namespace {

using namespace sound_font_subset;

// A message of a score: a channel message, or with a body a system-exclusive one.
struct Message {
  // The high four bits give the kind of message and the low four the channel counted from 0: 0x99
  // is a note on channel 10.
  std::uint8_t status;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::vector<std::uint8_t> body = {};
};

// All system-exclusive bodies lie end to end in one byte list, and each event keeps its offset and
// length. The offset is taken before the body is appended: two bodies of 7 bytes get offsets 0 and
// 7.
Score ScoreOf(const std::vector<Message>& messages) {
  Score score;
  for (const Message& message : messages) {
    ScoreEvent event{.status = message.status, .data1 = message.data1, .data2 = message.data2};
    if (message.status == 0xF0) {
      event.sysexAt = std::uint32_t(score.sysex.size());
      event.sysexLength = std::uint32_t(message.body.size());
      score.sysex.insert(score.sysex.end(), message.body.begin(), message.body.end());
    }
    score.events.push_back(event);
  }
  return score;
}

// The presets that have notes played on them, with those notes.
std::map<PresetNumber, std::set<Note>> Sounding(const PlayedNotes& notes) {
  // NotesOf also lists presets that were only asked for or chosen by a reset. They are dropped
  // here, so the table below need not name them.
  std::map<PresetNumber, std::set<Note>> sounding;
  for (const auto& [preset, use] : notes) {
    if (!use.notes.empty()) sounding[preset] = use.notes;
  }
  return sounding;
}

// The bodies leave out the 0xF0 before them and the 0xF7 after them. In the two GS bodies the last
// byte is a checksum that brings the last five to 0x80, as in 0x40 + 0x12 + 0x15 + 0x01 + 0x18, so
// a changed data byte needs a new last byte.
const std::vector<std::uint8_t> kGsDrumPartOnChannel2 = {0x41, 0x10, 0x42, 0x12, 0x40, 0x12, 0x15, 0x01, 0x18};
const std::vector<std::uint8_t> kGsChannel10PlaysNotes = {0x41, 0x10, 0x42, 0x12, 0x40, 0x10, 0x15, 0x00, 0x1B};
// The XG bodies have no checksum, and their fifth byte is the channel counted from 0: 0x02 is
// channel 3.
const std::vector<std::uint8_t> kXgDrumPartOnChannel3 = {0x43, 0x10, 0x4C, 0x08, 0x02, 0x07, 0x01};
const std::vector<std::uint8_t> kXgProgram5OnChannel3 = {0x43, 0x10, 0x4C, 0x08, 0x02, 0x03, 0x05};
const std::vector<std::uint8_t> kXgBank8OnChannel3 = {0x43, 0x10, 0x4C, 0x08, 0x02, 0x01, 0x08};
const std::vector<std::uint8_t> kGeneralMidiOn = {0x7E, 0x7F, 0x09, 0x01};

struct NotesCase {
  const char* name;
  std::vector<Message> messages;
  std::map<PresetNumber, std::set<Note>> sounding;
};

// The plain tests further down use the same suite name. They do not clash, because these are
// registered under the prefix Messages/.
class NotesOfTest : public ::testing::TestWithParam<NotesCase> {};

TEST_P(NotesOfTest, FindsThePresetEachNotePlays) {
  EXPECT_EQ(Sounding(NotesOf(ScoreOf(GetParam().messages))), GetParam().sounding);
}

// An expected entry reads {{bank, program}, {{key, velocity}}}. In BankSelectThenProgramChange
// controller 0 sets bank 8, the 3 sent to controller 32 leaves no trace, and program 5 completes
// {8, 5}. Drum parts appear as bank 128. Where a bank select has no program change after it, the
// note still counts for {0, 0}.
INSTANTIATE_TEST_SUITE_P(
    Messages, NotesOfTest,
    ::testing::Values(
        NotesCase{"WithoutAProgramChangeThePiano",
                  {{0x90, 60, 100}, {0x99, 36, 90}},
                  {{{0, 0}, {{60, 100}}}, {{128, 0}, {{36, 90}}}}},
        NotesCase{"BankSelectThenProgramChange",
                  {{0xB2, 0, 8}, {0xB2, 32, 3}, {0xC2, 5}, {0x92, 60, 100}},
                  {{{8, 5}, {{60, 100}}}}},
        NotesCase{"BankSelectWaitsForTheProgramChange", {{0xB0, 0, 8}, {0x90, 60, 100}}, {{{0, 0}, {{60, 100}}}}},
        NotesCase{"Channel10PlaysTheDrumBankWhateverItsBankSelect",
                  {{0xB9, 0, 8}, {0xC9, 16}, {0x99, 38, 100}},
                  {{{128, 16}, {{38, 100}}}}},
        NotesCase{"NoteOfVelocity0PlaysNothing", {{0x90, 60, 0}}, {}},
        NotesCase{"EachNoteOnTheProgramItPlaysWith",
                  {{0x90, 60, 100}, {0xC0, 12}, {0x90, 60, 100}, {0x90, 72, 50}},
                  {{{0, 0}, {{60, 100}}}, {{0, 12}, {{60, 100}, {72, 50}}}}},
        NotesCase{"GsDrumPartKeepsItsProgramInTheDrumBank",
                  {{0xC1, 25}, {0xF0, 0, 0, kGsDrumPartOnChannel2}, {0x91, 38, 100}},
                  {{{128, 25}, {{38, 100}}}}},
        NotesCase{"GsPartMessageTurnsChannel10ToNotesFromBank0",
                  {{0xB9, 0, 8}, {0xF0, 0, 0, kGsChannel10PlaysNotes}, {0x99, 60, 100}},
                  {{{0, 0}, {{60, 100}}}}},
        NotesCase{"XgDrumPartWithItsProgramFromAPartMessage",
                  {{0xF0, 0, 0, kXgDrumPartOnChannel3}, {0xF0, 0, 0, kXgProgram5OnChannel3}, {0x92, 36, 90}},
                  {{{128, 5}, {{36, 90}}}}},
        NotesCase{
            "XgPartBankSelect", {{0xF0, 0, 0, kXgBank8OnChannel3}, {0xC2, 1}, {0x92, 60, 90}}, {{{8, 1}, {{60, 90}}}}},
        NotesCase{"SystemResetUndoesADrumPart",
                  {{0xF0, 0, 0, kGsDrumPartOnChannel2}, {0xF0, 0, 0, kGeneralMidiOn}, {0x91, 60, 100}},
                  {{{0, 0}, {{60, 100}}}}}),
    [](const auto& test) { return std::string(test.param.name); });

// A program change asks for its preset even when no note follows; the presets a reset chooses are
// there without being asked for.
TEST(NotesOfTest, TellsAskedPresetsFromTheResetsChoice) {
  // The only message is a program change on status 0xC4. askedBy keeps the channel counted from 0,
  // so it is 4 and not 5.
  const PlayedNotes notes = NotesOf(ScoreOf({{0xC4, 7}}));
  // The presence is asserted first because at() throws on a missing key.
  ASSERT_TRUE(notes.contains({0, 7}));
  EXPECT_EQ(notes.at({0, 7}).askedBy, 4);
  ASSERT_TRUE(notes.contains({0, 0}));
  EXPECT_EQ(notes.at({0, 0}).askedBy, std::nullopt);
  ASSERT_TRUE(notes.contains({128, 0}));
  EXPECT_EQ(notes.at({128, 0}).askedBy, std::nullopt);
}

TEST(NotesOfTest, MergeJoinsTheNotesOfEachPreset) {
  PlayedNotes all = NotesOf(ScoreOf({{0x90, 60, 100}}));
  // Merge changes its first argument. Keys 60 and 72 both play {0, 0} and end up in one set, while
  // the program change on the second channel gives key 50 an entry of its own.
  Merge(all, NotesOf(ScoreOf({{0x90, 72, 100}, {0xC1, 3}, {0x91, 50, 80}})));
  EXPECT_EQ(Sounding(all),
            (std::map<PresetNumber, std::set<Note>>{{{0, 0}, {{60, 100}, {72, 100}}}, {{0, 3}, {{50, 80}}}}));
}

}  // namespace
}  // namespace powapon::testing
