#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "eventually.h"
#include "monitor_recording.h"
#include "private_sound_server.h"
#include "stage_watch.h"
#include "tune_reference.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
using Stream = PrivateSoundServer::Stream;

// pactl takes a few milliseconds a call; polling it faster only loads the machine.
constexpr auto kPactlEvery = 250ms;
// The recordings are taken at the music's own rate.
constexpr int kRate = 22050;

class MusicOnASoundServer : public ::testing::Test {
 protected:
  // Starts the program with the tunes and waits for its window and its playback stream.
  void StartPlaying() {
    program_.App().AddTunes();
    ASSERT_TRUE(program_.StartAndShow(server_.Environment())) << "no window appeared";
    ASSERT_TRUE(ShowsAPicture(program_));
    std::optional<Stream> stream;
    ASSERT_TRUE(Eventually([&] { return (stream = server_.StreamOf(Pid())) && !stream->corked; }, 30s, kPactlEvery))
        << "the program plays on no stream";
    stream_ = *stream;
  }

  pid_t Pid() { return program_.Program().pid(); }

  std::filesystem::path Tune(const std::string& name) const { return program_.App().Path() / "dat" / name; }

  // Waits until the recording holds that many seconds.
  static bool RecordedFor(const MonitorRecording& recording, double seconds) {
    return Eventually([&] { return recording.Seconds() >= seconds; },
                      std::chrono::milliseconds(long(seconds * 1000) + 30000), 200ms);
  }

  // A round of the tune starts at `start` in the recording: the next round must follow exactly one
  // tune's length later. A stretch of the round, two seconds in, is looked for in the next round.
  static void ExpectTheNextRoundOnTheBeat(const std::vector<float>& sound, long start, double length,
                                          const char* tune) {
    const long from = start + 2 * kRate;
    const auto stretch = std::span(sound).subspan(std::size_t(from), 2 * kRate);
    const long expected = from + std::lround(length * kRate);
    const Match next = BestMatch(sound, stretch, expected - kRate / 4, expected + kRate / 4);
    const double offMs = double(next.at - expected) * 1000 / kRate;
    EXPECT_GT(next.correlation, 0.95) << tune;
    EXPECT_LE(std::abs(offMs), 2.0) << tune << ": the next round starts " << offMs << " ms off the beat";
    ::testing::Test::RecordProperty(std::string(tune) + "_seam_ms", std::to_string(offMs));
  }

  // True while the program plays on the stream it opened first, uncorked.
  bool StillPlays() {
    const auto now = server_.StreamOf(Pid());
    return now && now->index == stream_.index && !now->corked;
  }

  PrivateSoundServer server_;
  ProgramOnScreen program_;
  Stream stream_;
};

// The music plays on one stream from start-up to the end: the switch to the second tune at step 60
// keeps the stream (a new one would be a gap in the sound), and the stream ends with the program.
TEST_F(MusicOnASoundServer, OneStreamFromStartUpThroughTheTuneSwitchToTheEnd) {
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
  ASSERT_TRUE(program_.Press("Return"));
  EXPECT_EQ(program_.Program().Wait(20s), 0);
  EXPECT_TRUE(Eventually([&] { return server_.Streams() && server_.Streams()->empty(); }, 10s, kPactlEvery))
      << "a playback stream outlived the program";
}

// Every core kept busy beside the program does not starve its music: while the title loop runs,
// the server logs no underrun of its stream. The first seconds of the stream and its end are left
// out, since a stream may start and end on an empty buffer without a listener hearing a gap.
// Stopping the program for longer than its buffer afterwards shows that the check sees a real
// dropout.
TEST_F(MusicOnASoundServer, BusyCoresCauseNoDropouts) {
  StartPlaying();
  if (HasFatalFailure()) return;
  std::this_thread::sleep_for(3s);

  const std::size_t from = server_.LogMark();
  {
    std::vector<std::unique_ptr<Process>> busy;
    for (unsigned core = 0; core < std::max(1U, std::thread::hardware_concurrency()); ++core)
      busy.push_back(std::make_unique<Process>(std::vector<std::string>{"sh", "-c", "while :; do :; done"}));
    // Left alone meanwhile: asking the server about its streams is work for it too.
    std::this_thread::sleep_for(10s);
    for (const auto& process : busy) EXPECT_TRUE(process->Running());
  }
  std::this_thread::sleep_for(1s);
  const std::size_t to = server_.LogMark();
  EXPECT_TRUE(StillPlays()) << "the music stopped";
  const auto underruns = server_.Underruns(stream_.mediaName, from, to);
  EXPECT_TRUE(underruns.empty()) << underruns.size() << " underruns of '" << stream_.mediaName << "', first "
                                 << underruns.front();

  // Longer than all the sound the program hands on ahead.
  program_.Program().Signal(SIGSTOP);
  std::this_thread::sleep_for(4s);
  program_.Program().Signal(SIGCONT);
  EXPECT_TRUE(Eventually([&] { return !server_.Underruns(stream_.mediaName, to, server_.LogMark()).empty(); }, 5s))
      << "a stopped program's stream showed no underrun: the check cannot see dropouts";
  EXPECT_TRUE(program_.Program().Running());
}

// The title tune as it reaches the sound card: its second round starts exactly one tune's length
// after its first, with no pause at the seam.
TEST_F(MusicOnASoundServer, TheTitleTuneLoopsOnTheBeat) {
  MonitorRecording recording(server_, kRate);
  StartPlaying();
  if (HasFatalFailure()) return;
  const double length = TuneSeconds(Tune("uu.mid"));
  const std::vector<float> reference = RenderedTune(Tune("uu.mid"), 2);

  ASSERT_TRUE(RecordedFor(recording, 12));
  const Match first = BestMatch(recording.Sound(), std::span(reference).first(2 * kRate), 0, 10 * kRate);
  ASSERT_GT(first.correlation, 0.95) << "the title tune was not found whole in the recording";
  ASSERT_TRUE(RecordedFor(recording, double(first.at) / kRate + length + 5));
  ExpectTheNextRoundOnTheBeat(recording.Sound(), first.at, length, "uu");
}

// The sixtieth press: "uu.mid" is cut and "88.mid" starts from its beginning within 50 ms, alone;
// its rounds then follow each other on the beat too.
TEST_F(MusicOnASoundServer, TheTuneSwitchAtStepSixtyIsHeardAtOnceAndTheNewTuneLoopsOnTheBeat) {
  MonitorRecording recording(server_, kRate);
  StartPlaying();
  if (HasFatalFailure()) return;
  const double length = TuneSeconds(Tune("88.mid"));
  const std::vector<float> reference = RenderedTune(Tune("88.mid"), 1);
  ASSERT_TRUE(program_.Press("Return", 59));
  std::this_thread::sleep_for(1s);

  // Taken before xdotool starts: the press comes a little later.
  const auto pressed = MonitorRecording::Clock::now();
  ASSERT_TRUE(program_.Press("Return"));
  ASSERT_TRUE(ShowsOneOf(program_, {"9", "10"})) << "step 60 was not reached";
  const long pressedAt = long(recording.SampleAt(pressed));
  ASSERT_TRUE(RecordedFor(recording, double(pressedAt) / kRate + 3));
  const std::vector<float> sound = recording.Sound();
  const Match start = BestMatch(sound, std::span(reference).first(kRate), pressedAt - kRate / 10, pressedAt + kRate);
  EXPECT_GT(start.correlation, 0.95) << "the new tune is not heard alone and whole from its start";
  const auto heard = std::chrono::duration<double, std::milli>(recording.HeardAt(std::size_t(start.at)) - pressed);
  EXPECT_LE(heard.count(), 50) << "the switch was heard " << heard.count() << " ms after the press";
  RecordProperty("switch_heard_ms", std::to_string(heard.count()));

  ASSERT_TRUE(RecordedFor(recording, double(start.at) / kRate + length + 5));
  ExpectTheNextRoundOnTheBeat(recording.Sound(), start.at, length, "88");
}

}  // namespace
}  // namespace powapon::testing
