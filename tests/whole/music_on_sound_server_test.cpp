#include <gtest/gtest.h>

#include <signal.h>

#include <thread>

#include "eventually.h"
#include "private_sound_server.h"
#include "stage_watch.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
using Stream = PrivateSoundServer::Stream;

// pactl takes a few milliseconds a call; polling it faster only loads the machine.
constexpr auto kPactlEvery = 250ms;

class MusicOnASoundServer : public ::testing::Test {
 protected:
  // Starts the program with the tunes and waits for its window and its playback stream.
  void StartPlaying() {
    program_.App().AddTunes();
    ASSERT_TRUE(program_.StartAndShow(server_.Environment())) << "no window appeared";
    ASSERT_TRUE(ShowsAPicture(program_));
    std::optional<Stream> stream;
    ASSERT_TRUE(Eventually([&] { return (stream = server_.StreamOf(Pid())).has_value(); }, 30s, kPactlEvery))
        << "the program opened no playback stream";
    stream_ = *stream;
  }

  pid_t Pid() { return program_.Program().pid(); }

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

// A busy core beside the program does not starve its music: while the title loop runs, the
// server logs no underrun of its stream. The first seconds of the stream and its end are left
// out, since a stream may start and end on an empty buffer without a listener hearing a gap.
// Stopping the program for a moment afterwards shows that the check sees a real dropout.
TEST_F(MusicOnASoundServer, ABusyCoreCausesNoDropouts) {
  StartPlaying();
  if (HasFatalFailure()) return;
  std::this_thread::sleep_for(3s);

  const std::size_t from = server_.LogMark();
  {
    Process busy({"sh", "-c", "while :; do :; done"});
    // Left alone meanwhile: asking the server about its streams is work for it too.
    std::this_thread::sleep_for(10s);
    EXPECT_TRUE(busy.Running());
  }
  std::this_thread::sleep_for(1s);
  const std::size_t to = server_.LogMark();
  EXPECT_TRUE(StillPlays()) << "the music stopped";
  const auto underruns = server_.Underruns(stream_.mediaName, from, to);
  EXPECT_TRUE(underruns.empty()) << underruns.size() << " underruns of '" << stream_.mediaName << "', first "
                                 << underruns.front();

  program_.Program().Signal(SIGSTOP);
  std::this_thread::sleep_for(500ms);
  program_.Program().Signal(SIGCONT);
  EXPECT_TRUE(Eventually([&] { return !server_.Underruns(stream_.mediaName, to, server_.LogMark()).empty(); }, 5s))
      << "a stopped program's stream showed no underrun: the check cannot see dropouts";
  EXPECT_TRUE(program_.Program().Running());
}

}  // namespace
}  // namespace powapon::testing
