// Which files the player takes as tunes. Every other file fails the open, quietly and at
// once.
#include "music/tune_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>

#include "music/test_tunes.h"

namespace powapon::testing {
namespace {

using Bytes = std::vector<unsigned char>;

TEST(TuneFileTest, TuneKnowsTheTickOfItsEnd) {
  const Tune tune = CheckTune(BeepTune(60, 0.25, 1.0));
  // BeepTune writes 480 ticks a beat at two beats a second, so 1.0 s is tick 960. The note is
  // already over at tick 240; the end of the track counts, not the last note.
  EXPECT_EQ(tune.score.lastTick, 960);
}

// A one-track file around the given track events.
Bytes WithTrack(Bytes events) {
  Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0};
  // The three zeros above and this byte make up the chunk's four-byte length, highest byte first,
  // so the events may take at most 255 bytes.
  bytes.push_back(static_cast<unsigned char>(events.size()));
  bytes.insert(bytes.end(), events.begin(), events.end());
  return bytes;
}

// FluidSynth's own file loader loops for ever on this file (a meta event whose length runs past four
// bytes, in a track longer than its chunk says); it is refused.
const Bytes kHangsFluidSynth = {
    0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0x6D, 0x54, 0x72, 0x6B, 0x00,
    0x00, 0x00, 0x0F, 0x00, 0xC0, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0x00};

// Lays the given bytes over the start of a good tune, so that only the header is at fault. A
// header shorter than 14 bytes keeps the rest of the good one: the ten bytes of "format 3" leave
// the track count and the time division as they were.
Bytes WithHeader(Bytes header) {
  Bytes bytes = BeepTune(60, 0.25, 1.0);
  std::copy(header.begin(), header.end(), bytes.begin());
  return bytes;
}

TEST(TuneFileTest, RunningStatusIsTakenAsItComes) {
  // The event at delta 96 has no status byte and takes over 0x90: key 60 with velocity 0, which
  // ends the note. The program change after it has one data byte, not two. The deltas add up to
  // 96.
  EXPECT_EQ(CheckTune(WithTrack({0, 0x90, 60, 100, 96, 60, 0, 0, 0xC0, 5, 0, 0xFF, 0x2F, 0})).score.lastTick, 96);
}

// A chunk of another kind before the track, and bytes after the end of the track inside its
// chunk, are passed over.
TEST(TuneFileTest, OtherChunksAndBytesAfterTheEndOfTheTrackArePassedOver) {
  // The header still promises one track: the "Xyzw" chunk with its two bytes must not be counted
  // as that track.
  Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'X', 'y', 'z', 'w', 0, 0, 0, 2, 0xFF, 0xFF};
  const Bytes track = WithTrack({0, 0x90, 60, 100, 48, 0xFF, 0x2F, 0, 0xF8, 0xF8});
  // Leaves out the 14 header bytes of the one-track file, since `bytes` has its own header
  // already. The two 0xF8 lie within the chunk's length but behind the end of track; read as
  // events they would be refused, as the "system message in a file" case below shows.
  bytes.insert(bytes.end(), track.begin() + 14, track.end());
  EXPECT_EQ(CheckTune(bytes).score.lastTick, 48);
}

// One file that must be refused. `what` also becomes the name of the test, so it has to stay
// unique once its spaces are replaced.
struct BadTune {
  const char* what;
  Bytes bytes;
  // Part of the reason given.
  const char* reason;
};

class BadTuneTest : public ::testing::TestWithParam<BadTune> {};

TEST_P(BadTuneTest, IsRefusedForItsReason) {
  try {
    CheckTune(GetParam().bytes);
    ADD_FAILURE() << "taken as a tune";
  } catch (const std::runtime_error& refused) {
    // Looking for the reason, and not just for an exception, keeps a case from passing because
    // some other check refused the file first. An exception of another type is not caught here and
    // fails the test.
    EXPECT_THAT(refused.what(), ::testing::HasSubstr(GetParam().reason));
  }
}

// Each file is meant to break one rule, with the rest sound enough to reach that check. "track cut
// short" promises 100 bytes and holds three. "meta length past its track" says 9 where five bytes
// are left, and the system-exclusive one says 9 where two are left. In "delta time of five bytes"
// four bytes in a row have the top bit set, while a delta time may take four bytes in all. In
// "running status after a meta event" the note's status no longer holds once the meta event has
// come.
INSTANTIATE_TEST_SUITE_P(
    Files, BadTuneTest,
    ::testing::Values(
        BadTune{"empty", {}, "no MIDI header"},
        BadTune{"text", {'n', 'o', 't', ' ', 'a', ' ', 't', 'u', 'n', 'e', '\n'}, "no MIDI header"},
        BadTune{"wave", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, "no MIDI header"},
        BadTune{"header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0}, "header cut short"},
        BadTune{"header only", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "chunk cut short"},
        BadTune{"no tracks", WithHeader({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 0}), "no tracks"},
        BadTune{"smpte time", WithHeader({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0xE7, 0x28}), "time division"},
        BadTune{"format 3", WithHeader({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 3}), "format"},
        BadTune{"track cut short",
                {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 100, 0, 0x90, 60},
                "chunk cut short"},
        BadTune{"endless meta length", kHangsFluidSynth, "chunk cut short"},
        BadTune{"no end of track", WithTrack({0, 0x90, 60, 100, 96, 0x80, 60, 0}), "without its end"},
        BadTune{"note cut short at the end of its track", WithTrack({0, 0x90, 60}), "channel message"},
        BadTune{"data byte with its top bit set", WithTrack({0, 0x90, 60, 200, 96, 0xFF, 0x2F, 0}), "channel message"},
        BadTune{"running status with none before", WithTrack({0, 60, 100, 96, 0xFF, 0x2F, 0}), "running status"},
        BadTune{"running status after a meta event",
                WithTrack({0, 0x90, 60, 100, 0, 0xFF, 0x01, 1, 'a', 0, 60, 0, 0xFF, 0x2F, 0}), "running status"},
        BadTune{"tempo of zero", WithTrack({0, 0xFF, 0x51, 3, 0, 0, 0, 0, 0x90, 60, 100, 96, 0xFF, 0x2F, 0}), "tempo"},
        BadTune{"tempo of two bytes", WithTrack({0, 0xFF, 0x51, 2, 7, 0xA1, 96, 0xFF, 0x2F, 0}), "tempo"},
        BadTune{"meta length past its track", WithTrack({0, 0xFF, 0x01, 9, 'a', 96, 0xFF, 0x2F, 0}), "meta event"},
        BadTune{"system-exclusive length past its track", WithTrack({0, 0xF0, 9, 0x7E, 0xF7}), "system-exclusive"},
        BadTune{"delta time of five bytes", WithTrack({0x81, 0x80, 0x80, 0x80, 0, 0xFF, 0x2F, 0}), "delta time"},
        BadTune{"end of track with a body", WithTrack({0, 0xFF, 0x2F, 1, 0}), "end of track"},
        BadTune{"system message in a file", WithTrack({0, 0xF8, 96, 0xFF, 0x2F, 0}), "system message"},
        BadTune{"no time at all",
                {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0},
                "no time"}),
    [](const auto& param) {
      std::string name = param.param.what;
      // GoogleTest takes only letters, digits and underscores in these names: "header cut short"
      // becomes "header_cut_short".
      std::replace_if(
          name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return name;
    });

TEST(TuneFileTest, OnlyAPlainReadableFileIsRead) {
  ProgramFolderForTest folder;
  const auto dat = folder.Dat();
  // The folder and the fifo are named like tunes, so it is their kind and not their name that gets
  // them refused.
  std::filesystem::create_directories(dat / "folder.mid");
  // Has to succeed before the test goes on: without the fifo, the read below would throw for a
  // missing file and prove nothing.
  ASSERT_EQ(::mkfifo((dat / "fifo.mid").c_str(), 0600), 0);
  folder.AddTune("good.mid", BeepTune(60, 0.25, 1.0));
  std::filesystem::create_symlink(dat / "good.mid", dat / "link.mid");

  EXPECT_THROW(ReadTune((dat / "missing.mid").string()), std::runtime_error);
  EXPECT_THROW(ReadTune((dat / "folder.mid").string()), std::runtime_error);
  // Opening a fifo would wait for a writer for ever.
  EXPECT_THROW(ReadTune((dat / "fifo.mid").string()), std::runtime_error);
  // Name() ends in "/" already, so this path has a double slash, which the system reads as one.
  EXPECT_EQ(ReadTune(folder.Name() + "/dat/good.mid").score.lastTick, 960);
  // A link is judged by the file it leads to.
  EXPECT_EQ(ReadTune((dat / "link.mid").string()).score.lastTick, 960);
}

}  // namespace
}  // namespace powapon::testing
