// The music as it reaches the sound server's null sink: its stream and what it sounds like.
#include "music_on_sound_server.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <thread>
#include <vector>

#include "monitor_recording.h"
#include "ready_keyboard.h"
#include "tune_reference.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// The recordings are taken at the music's own rate.
constexpr int kRate = 22050;

std::filesystem::path Tune(ProgramOnScreen& program, const std::string& name) {
  return program.App().Path() / "dat" / name;
}

// Waits until the recording holds that many seconds.
bool RecordedFor(const MonitorRecording& recording, double seconds) {
  return Eventually([&] { return recording.Seconds() >= seconds; },
                    std::chrono::milliseconds(long(seconds * 1000) + 30000), 200ms);
}

// A round of the tune starts at `start` in the recording: the next round must follow exactly one
// tune's length later. A stretch of the round, two seconds in, is looked for in the next round.
void ExpectTheNextRoundOnTheBeat(const std::vector<float>& sound, long start, double length, const char* tune) {
  const long from = start + 2 * kRate;
  const auto stretch = std::span(sound).subspan(std::size_t(from), 2 * kRate);
  const long expected = from + std::lround(length * kRate);
  const Match next = BestMatch(sound, stretch, expected - kRate / 4, expected + kRate / 4);
  const double offMs = double(next.at - expected) * 1000 / kRate;
  EXPECT_GT(next.correlation, 0.95) << tune;
  EXPECT_LE(std::abs(offMs), 2.0) << tune << ": the next round starts " << offMs << " ms off the beat";
  ::testing::Test::RecordProperty(std::string(tune) + "_seam_ms", std::to_string(offMs));
}

// The music plays on one stream from start-up to the end: the switch to the second tune at step 60
// keeps the stream (a new one would be a gap in the sound), and the stream ends with the program.
TEST_P(MusicOnASoundServer, OneStreamFromStartUpThroughTheTuneSwitchToTheEnd) {
  StartPlaying();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(Throughout([&] { return StillPlays(); }, 2s, kPactlEvery)) << "the title loop's music stopped";
  // The desktop's mixer lists the stream under the toy's own name and icon.
  EXPECT_EQ(stream_.applicationName, "ぽわぽん");
  EXPECT_EQ(stream_.iconName, "powapon");
  EXPECT_EQ(stream_.role, "music");

  ASSERT_TRUE(program_.Press("Return", 60));
  // Step 60 shows pictures 9 and 10: the presses all arrived and the tune has been switched.
  ASSERT_TRUE(ShowsOneOf(program_, {"9", "10"})) << "step 60 was not reached";
  EXPECT_TRUE(Throughout([&] { return StillPlays(); }, 4s, kPactlEvery))
      << "after the tune switch the program no longer plays on its first stream";

  ASSERT_TRUE(program_.Press("alt+F4"));
  ASSERT_TRUE(WaitForWindow(program_.X(), kBoxName)) << "no closing message";
  ASSERT_TRUE(program_.DismissBox());
  EXPECT_EQ(program_.Program().Wait(20s), 0);
  EXPECT_TRUE(Eventually([&] { return server_.Streams() && server_.Streams()->empty(); }, 10s, kPactlEvery))
      << "a playback stream outlived the program";
}

// The title tune as it reaches the sound card: its second round starts exactly one tune's length
// after its first, with no pause at the seam.
TEST_P(MusicOnASoundServer, TheTitleTuneLoopsOnTheBeat) {
  MonitorRecording recording(server_, kRate);
  StartPlaying();
  if (HasFatalFailure()) return;
  const double length = TuneSeconds(Tune(program_, "uu.mid"));
  const std::vector<float> reference = RenderedTune(Tune(program_, "uu.mid"), 2);

  ASSERT_TRUE(RecordedFor(recording, 12));
  const Match first = BestMatch(recording.Sound(), std::span(reference).first(2 * kRate), 0, 10 * kRate);
  ASSERT_GT(first.correlation, 0.95) << "the title tune was not found whole in the recording";
  ASSERT_TRUE(RecordedFor(recording, double(first.at) / kRate + length + 5));
  ExpectTheNextRoundOnTheBeat(recording.Sound(), first.at, length, "uu");
}

// The sixtieth press: "uu.mid" is cut and "88.mid" starts from its beginning within 100 ms, alone;
// its rounds then follow each other on the beat too.
TEST_P(MusicOnASoundServer, TheTuneSwitchAtStepSixtyIsHeardAtOnceAndTheNewTuneLoopsOnTheBeat) {
  MonitorRecording recording(server_, kRate);
  StartPlaying();
  if (HasFatalFailure()) return;
  const double length = TuneSeconds(Tune(program_, "88.mid"));
  const std::vector<float> reference = RenderedTune(Tune(program_, "88.mid"), 1);
  ASSERT_TRUE(program_.Press("Return", 59));
  ReadyKeyboard keyboard(program_.X());
  ASSERT_TRUE(keyboard.Ready()) << "xdotool did not start";
  std::this_thread::sleep_for(1s);

  const std::optional<MonitorRecording::Clock::time_point> pressed = keyboard.Press("Return");
  ASSERT_TRUE(pressed) << "the press was not sent";
  ASSERT_TRUE(ShowsOneOf(program_, {"9", "10"})) << "step 60 was not reached";
  const long pressedAt = long(recording.SampleAt(*pressed));
  ASSERT_TRUE(RecordedFor(recording, double(pressedAt) / kRate + 3));
  const std::vector<float> sound = recording.Sound();
  const Match start = BestMatch(sound, std::span(reference).first(kRate), pressedAt - kRate / 10, pressedAt + kRate);
  EXPECT_GT(start.correlation, 0.95) << "the new tune is not heard alone and whole from its start";
  const auto heard = std::chrono::duration<double, std::milli>(recording.HeardAt(std::size_t(start.at)) - *pressed);
  EXPECT_LE(heard.count(), 100) << "the switch was heard " << heard.count() << " ms after the press";
  RecordProperty("switch_heard_ms", std::to_string(heard.count()));

  ASSERT_TRUE(RecordedFor(recording, double(start.at) / kRate + length + 5));
  ExpectTheNextRoundOnTheBeat(recording.Sound(), start.at, length, "88");
}

// With "88.mid" missing the sixtieth press stops "uu.mid" and plays nothing in its place: the
// program's stream is corked, so that the server no longer plays silence for it.
TEST_P(MusicOnASoundServer, AMissingSecondTuneCorksTheStream) {
  StartPlaying();
  if (HasFatalFailure()) return;
  std::filesystem::remove(Tune(program_, "88.mid"));
  ASSERT_TRUE(program_.Press("Return", 59));
  ASSERT_TRUE(StillPlays());

  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(program_.Press("Return"));
  ASSERT_TRUE(ShowsOneOf(program_, {"9", "10"})) << "step 60 was not reached";
  std::optional<PrivateSoundServer::Stream> stream;
  ASSERT_TRUE(Eventually([&] { return (stream = server_.StreamOf(Pid())) && stream->corked; }, 10s, 100ms))
      << (stream ? "the stream still plays" : "the program's stream is gone");
  const auto corked = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed);
  EXPECT_LE(corked.count(), 1000) << "the stream was corked " << corked.count() << " ms after the press";
  EXPECT_EQ(stream->index, stream_.index) << "the program opened a new stream";
  EXPECT_TRUE(program_.Program().Running());
}

INSTANTIATE_TEST_SUITE_P(, MusicOnASoundServer, kBothSoundServers, ServerName);

}  // namespace
}  // namespace powapon::testing
