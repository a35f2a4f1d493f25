// Reading the note data of a tune.
#include "tools/make_midi/tune_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace powapon::testing {
namespace {

using namespace ::make_midi;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Song Read(const std::string& text) {
  std::istringstream in(text);
  return ReadTuneText(in);
}

// Catches TuneError alone, so another exception type fails the test. The text for no exception
// lets a test also demand that a tune is accepted.
std::string ErrorOf(const std::string& text) {
  try {
    Read(text);
  } catch (const TuneError& error) {
    return error.what();
  }
  return "no error";
}

struct Heard {
  long start;
  long length;
  int key;
  bool operator==(const Heard&) const = default;
};

std::vector<Heard> NotesOf(const Part& part) {
  std::vector<Heard> notes;
  for (const Note& note : part.notes) notes.push_back({note.start, note.length, note.key});
  return notes;
}

const std::string kHeader =
    "tempo 120\n"
    "beats 4\n"
    "part lead channel 1 program 1\n"
    "drums kit\n";

// A beat is 480 ticks. c4*3/2 fills 720 and sounds for 648; e4/2' starts at 720, fills 240 and
// sounds for 120; the held chord at 960 gives two notes of 480.
TEST(TuneTextTest, NotesChordsAndRestsFallWhereTheirLengthsPutThem) {
  const Song song = Read(kHeader +
                         "section A\n"
                         "lead: c4*3/2 e4/2' [c4 g4]~ r  # a comment\n"
                         "song A A\n");
  EXPECT_EQ(song.endTick, 2 * 4 * 480);
  ASSERT_EQ(song.parts.size(), 2U);
  const std::vector<Heard> notes = NotesOf(song.parts[0]);
  ASSERT_EQ(notes.size(), 8U);
  // Played as written: 90% of its length by default, half when short, all of it when held.
  EXPECT_THAT(std::vector<Heard>(notes.begin(), notes.begin() + 4),
              ElementsAre(Heard{0, 648, 60}, Heard{720, 120, 64}, Heard{960, 480, 60}, Heard{960, 480, 67}));
  EXPECT_EQ(notes[4].start, 1920);  // the second round of the section
}

// In bb3 the first b is the note and the second the flat, hence 58, one below b3.
TEST(TuneTextTest, SharpsFlatsAndOctaves) {
  const Song song = Read(kHeader + "section A\nlead: c#4 bb3 b3 a0 | c8 g#7 r*2\nsong A\n");
  std::vector<int> keys;
  for (const Note& note : song.parts[0].notes) keys.push_back(note.key);
  EXPECT_THAT(keys, ElementsAre(61, 58, 59, 21, 108, 104));
}

// Sixteen steps share a bar of 1920 ticks, 120 each, so steps 0, 4 and 8 start at 0, 480 and 960.
// Silent bars add no notes but still count towards the end.
TEST(TuneTextTest, DrumStepsSilentAndRepeatedBars) {
  const Song song = Read(kHeader + "section A\nkit.kick: x...X...o....... | - | %\nsong A\n");
  std::vector<long> starts;
  std::vector<int> velocities;
  for (const Note& note : song.parts[1].notes) {
    starts.push_back(note.start);
    velocities.push_back(note.velocity);
    EXPECT_EQ(note.key, 36);
  }
  // "%" repeats the bar before it, which is the silent one.
  EXPECT_THAT(starts, ElementsAre(0, 480, 960));
  EXPECT_THAT(velocities, ElementsAre(85, 115, 55));
  EXPECT_EQ(song.endTick, 3 * 1920);
}

// The second eighth moves from 240 to 60% of the beat, 288, while the note on the next beat stays
// at 480.
TEST(TuneTextTest, SwingMovesTheOffBeatEighth) {
  const Song song = Read(kHeader + "swing 60\nsection A\nlead: c4/2 d4/2 c4*3\nsong A\n");
  EXPECT_EQ(song.parts[0].notes[1].start, 288);
  EXPECT_EQ(song.parts[0].notes[2].start, 480);
}

TEST(TuneTextTest, MistakesNameTheirLine) {
  // Three quarter notes make 3 * 480 = 1440 ticks, short of the 1920 of four beats.
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: c4 d4 e4\nsong A\n"), HasSubstr("line 6: a bar lasts 1440 ticks"));
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: c4*4 | c4*4\nkit.kick: x...\nsong A\n"),
              HasSubstr("has 2 bars, others 1"));
  EXPECT_THAT(ErrorOf(kHeader + "section A\nkit.bell: x...\nsong A\n"), HasSubstr("unknown drum \"bell\""));
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: h4*4\nsong A\n"), HasSubstr("not a note"));
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: c4*4\nsong B\n"), HasSubstr("no section \"B\""));
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: c4*4\n"), HasSubstr("no \"song\" line"));
  // Thirds fit the grid: 160 + 1760 ticks fill the bar.
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: c4/3 c4*11/3\nsong A\n"), HasSubstr("no error"));
  // These lengths also add up to four beats, but 480 / 7 is no whole number of ticks.
  EXPECT_THAT(ErrorOf(kHeader + "section A\nlead: c4/7 r*27/7\nsong A\n"), HasSubstr("off the tick grid"));
}

}  // namespace
}  // namespace powapon::testing
