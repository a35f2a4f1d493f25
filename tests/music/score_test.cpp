// A tune file as the synthesizer hears it: messages timed in frames through the tempo changes.
#include "music/score.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/make_midi/midi_writer.h"

namespace powapon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

// Frames per second, so half a second is 11025 frames.
constexpr double kRate = 22050;

// A refused file marks the test as failed but does not stop it: the caller goes on with an empty
// Score. Tests that index into events therefore assert the size first.
Score ScoreOf(const std::vector<std::uint8_t>& bytes) {
  auto reading = ReadScore(bytes, kRate);
  if (const auto* refused = std::get_if<NotAScore>(&reading)) ADD_FAILURE() << refused->reason;
  return std::holds_alternative<Score>(reading) ? std::get<Score>(std::move(reading)) : Score{};
}

Score ScoreOf(std::vector<make_midi::MidiTrack> tracks, long endTick, int ticksPerBeat = 480) {
  return ScoreOf(make_midi::EncodeMidiFile(ticksPerBeat, std::move(tracks), endTick));
}

std::vector<std::int64_t> FramesOf(const Score& score) {
  std::vector<std::int64_t> frames;
  for (const ScoreEvent& event : score.events) frames.push_back(event.frame);
  return frames;
}

TEST(ScoreTest, TicksBecomeFramesThroughEveryTempoChange) {
  // 120 beats a minute for the first beat, then 60: beat 1 at 0.5 s, beat 2 at 1.5 s.
  const Score score = ScoreOf({{{0, 0, {0x90, 60, 100}},
                                {480, 0, {0xFF, 0x51, 3, 0x0F, 0x42, 0x40}},  // 1,000,000 us a beat
                                {480, 1, {0x90, 62, 100}},
                                {960, 0, {0x90, 64, 100}}}},
                              1200);
  // The tempo change shapes the times but is not among the events, so three frames remain for four
  // messages. The third is 0.5 s + 1 s = 1.5 s, and 1.5 * 22050 = 33075.
  EXPECT_THAT(FramesOf(score), ElementsAre(0, 11025, 33075));
  EXPECT_EQ(score.lastTick, 1200);
  // The length runs to the end tick, past the last note: the 240 ticks after tick 960 are half a
  // beat at one second a beat, giving 2 s.
  EXPECT_EQ(score.length, 44100);
}

TEST(ScoreTest, TempoInAnyTrackTimesEveryTrack) {
  const Score score = ScoreOf({{{240, 0, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90}}},  // 250,000 us a beat from beat 1/2
                               {{720, 0, {0x90, 60, 100}}}},
                              720);
  // Half a beat at 120 (0.25 s), then a beat at 240 (0.25 s).
  EXPECT_THAT(FramesOf(score), ElementsAre(11025));
}

TEST(ScoreTest, MessagesOfOneTickKeepTheOrderOfTheirTracks) {
  // Two of these messages set the program of channel 0. If merging the tracks swapped them, the
  // channel would end on program 5 instead of 7.
  const Score score = ScoreOf({{{0, 0, {0xC0, 5}}}, {{0, 0, {0xC1, 6}}}, {{0, 0, {0xC0, 7}}}}, 96);
  ASSERT_EQ(score.events.size(), 3U);
  // The fields start with frame, status and the two data bytes. A program change has a single data
  // byte, so the second stays 0.
  EXPECT_THAT(score.events[0], FieldsAre(0, 0xC0, 5, 0, 0, 0));
  EXPECT_THAT(score.events[1], FieldsAre(0, 0xC1, 6, 0, 0, 0));
  EXPECT_THAT(score.events[2], FieldsAre(0, 0xC0, 7, 0, 0, 0));
}

TEST(ScoreTest, RunningStatusProgramChangeAndPitchBendKeepTheirDataBytes) {
  // The track's 18 bytes include its end event. No tempo is set, so the standard 500,000
  // microseconds a beat applies.
  const std::vector<std::uint8_t> bytes = {'M', 'T',  'h', 'd', 0,    0,    0,    6,  0,    0,    0, 1, 0, 96,  //
                                           'M', 'T',  'r', 'k', 0,    0,    0,    18,                           //
                                           0,   0x90, 60,  100, 10,   62,   90,  // running status
                                           0,   0xC3, 9,   0,   0xE3, 0x01, 0x40, 0,  0xFF, 0x2F, 0};
  const Score score = ScoreOf(bytes);
  ASSERT_EQ(score.events.size(), 4U);
  // 10 / 96 * 0.5 s * 22050 is 1148.4, kept as a whole frame. The status 0x90 is carried over from
  // the note before.
  EXPECT_THAT(score.events[1], FieldsAre(1148, 0x90, 62, 90, 0, 0));  // 10 ticks at 96 a beat, 120 a minute
  EXPECT_THAT(score.events[2], FieldsAre(1148, 0xC3, 9, 0, 0, 0));
  EXPECT_THAT(score.events[3], FieldsAre(1148, 0xE3, 0x01, 0x40, 0, 0));
}

TEST(ScoreTest, SystemExclusiveKeepsItsBodyWithoutTheClosingByte) {
  // The 5 after 0xF0 counts the closing 0xF7 too, so four bytes of body remain.
  const Score score = ScoreOf({{{0, 0, {0xF0, 5, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}, {0, 1, {0x90, 60, 100}}}}, 96);
  ASSERT_EQ(score.events.size(), 2U);
  EXPECT_EQ(score.events[0].status, 0xF0);
  EXPECT_THAT(score.SysexOf(score.events[0]), ElementsAre(0x7E, 0x7F, 0x09, 0x01));
}

}  // namespace
}  // namespace powapon::testing
