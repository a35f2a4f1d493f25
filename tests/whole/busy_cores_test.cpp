// The music beside a machine whose every core is busy. A test of its own, run with no other beside
// it: its busy loops would starve the other tests' X and sound servers.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "music_on_sound_server.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// Every core kept busy beside the program does not starve its music: while the title loop runs,
// the server logs no underrun of its stream. The first seconds of the stream and its end are left
// out, since a stream may start and end on an empty buffer without a listener hearing a gap.
// Stopping the program for longer than its buffer afterwards shows that the check sees a real
// dropout.
TEST_P(MusicOnASoundServer, BusyCoresCauseNoDropouts) {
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

// PulseAudio only: with every core busy, PipeWire still logs now and then that the program's stream
// missed its turn in the graph's cycle ("client too slow", two in 19 s at worst so far), though the
// stream's buffer holds seconds; bench/busy_cores_soak/run.sh counts these over five minutes.
INSTANTIATE_TEST_SUITE_P(, MusicOnASoundServer, ::testing::Values(SoundServerKind::kPulseAudio), ServerName);

}  // namespace
}  // namespace powapon::testing
