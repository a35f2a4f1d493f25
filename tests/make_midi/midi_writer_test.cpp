#include "tools/make_midi/midi_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace powapon::testing {
namespace {

using namespace ::make_midi;

using ::testing::ElementsAreArray;
using Bytes = std::vector<std::uint8_t>;

TEST(MidiWriterTest, DeltaTimesUseTheShortestVariableLength) {
  const std::vector<std::pair<std::uint32_t, Bytes>> cases = {
      {0, {0x00}},
      {0x7F, {0x7F}},
      {0x80, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& [value, bytes] : cases) EXPECT_THAT(EncodeVariableLength(value), ElementsAreArray(bytes)) << value;
  EXPECT_THROW(EncodeVariableLength(0x10000000), std::invalid_argument);
}

// A note ending where the same note starts again is released first, and every track closes at
// the tune's end, so all tracks end together.
TEST(MidiWriterTest, TracksAreSortedAndClosedAtTheEnd) {
  MidiTrack track = {
      {96, 2, {0x90, 60, 100}},
      {96, 1, {0x80, 60, 0}},
      {0, 2, {0x90, 60, 100}},
  };
  const Bytes file = EncodeMidiFile(96, {track}, 200);
  const Bytes expected = {'M', 'T',  'h',  'd', 0,  0,    0,  6,  0, 1,    0,  1,   0, 96,  // format 1, one track
                          'M', 'T',  'r',  'k', 0,  0,    0,  16,                           // 16 bytes of events
                          0,   0x90, 60,   100, 96, 0x80, 60, 0,  0, 0x90, 60, 100,         // off before on at 96
                          104, 0xFF, 0x2F, 0};                                              // End of Track at 200
  EXPECT_THAT(file, ElementsAreArray(expected));
}

TEST(MidiWriterTest, EventAfterTheEndIsAMistake) {
  EXPECT_THROW(EncodeMidiFile(96, {{{300, 0, {0x90, 60, 100}}}}, 200), std::invalid_argument);
}

}  // namespace
}  // namespace powapon::testing
