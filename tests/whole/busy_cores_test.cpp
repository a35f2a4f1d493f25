// The music beside a machine whose every core is busy. A test of its own, run with no other beside
// it: its busy loops would starve the other tests' X and sound servers. POWAPON_BUSY_SECONDS keeps
// the cores busy longer than the 10 s of a test run, as bench/busy_cores_soak/run.sh does; it
// prints the dropouts it counted either way.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "music_on_sound_server.h"
#include "support/process.h"
#include "support/temp_folder.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// The graph cycle a PipeWire "client too slow!" line names ("pos:3321856"); empty for other lines.
std::string CycleOf(const std::string& line) {
  const auto at = line.find(" pos:");
  return at == std::string::npos ? std::string() : line.substr(at + 1, line.find(' ', at + 1) - at - 1);
}

// A stock client of the PulseAudio protocol playing a tone beside the program: pacat, at the
// program's rate, asking for 2 s of latency. PipeWire serves both from the same thread of
// pipewire-pulse, so a cycle that thread misses under the load is missed by both streams.
class ReferenceTone {
 public:
  ReferenceTone(const PrivateSoundServer& server, std::chrono::seconds length) {
    const std::string tone = (folder_.Path() / "tone.raw").string();
    EXPECT_TRUE(RunCommand({"sox", "-n", "-r", "22050", "-c", "2", "-b", "16", "-e", "signed", "-t", "raw", tone,
                            "synth", std::to_string(length.count()), "sine", "440", "vol", "0.1"}));
    player_ = std::make_unique<Process>(
        std::vector<std::string>{"pacat", "--client-name=reference", "--stream-name=reference", "--format=s16le",
                                 "--rate=22050", "--channels=2", "--latency-msec=2000", tone},
        server.Environment());
    EXPECT_TRUE(Eventually([&] { return server.StreamOf(player_->pid()).has_value(); }, 10s, kPactlEvery))
        << "the reference tone plays on no stream";
  }

 private:
  TempFolder folder_;
  std::unique_ptr<Process> player_;
};

std::chrono::seconds BusyTime() {
  const char* asked = std::getenv("POWAPON_BUSY_SECONDS");
  return std::chrono::seconds(asked ? std::max(1, std::atoi(asked)) : 10);
}

// The cycle PipeWire's graph runs at for the server's null sink, such as "2048/48000".
std::string GraphCycle(const PrivateSoundServer& server) {
  std::string cycle = RunCommand({POWAPON_PIPEWIRE_CYCLE, server.Sink()}, server.DesktopEnvironment()).value_or("");
  while (!cycle.empty() && cycle.back() == '\n') cycle.pop_back();
  return cycle;
}

// A count of dropouts and the first few of them, after a heading such as "Dropouts in".
void Report(const std::string& heading, std::chrono::seconds busy, const std::vector<std::string>& underruns) {
  std::cout << heading << ' ' << busy.count() << " s: " << underruns.size() << '\n';
  for (std::size_t i = 0; i < std::min<std::size_t>(5, underruns.size()); ++i) std::cout << underruns[i] << '\n';
}

// Every core kept busy beside the program does not starve its music: while the title loop runs,
// the server logs no underrun of its stream. The first seconds of the stream and its end are left
// out, since a stream may start and end on an empty buffer without a listener hearing a gap. On
// PipeWire a cycle that pipewire-pulse missed for a stock client's stream beside ours as well is
// the server's own under the load, and not counted against ours. Stopping the program for longer
// than its buffer afterwards shows that the check sees a real dropout.
TEST_P(MusicOnASoundServer, BusyCoresCauseNoDropouts) {
  StartPlaying();
  if (HasFatalFailure()) return;
  const std::chrono::seconds busyTime = BusyTime();
  const ReferenceTone reference(server_, busyTime + 60s);
  std::this_thread::sleep_for(3s);
  if (GetParam() == SoundServerKind::kPipeWire)
    std::cout << "PipeWire's graph runs in cycles of " << GraphCycle(server_) << " frames\n";

  const std::size_t from = server_.LogMark();
  {
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    std::cout << "Every core (" << cores << ") busy for " << busyTime.count() << " s against "
              << (GetParam() == SoundServerKind::kPipeWire ? "pipewire" : "pulseaudio") << "..." << std::endl;
    std::vector<std::unique_ptr<Process>> busy;
    for (unsigned core = 0; core < cores; ++core)
      busy.push_back(std::make_unique<Process>(std::vector<std::string>{"sh", "-c", "while :; do :; done"}));
    // Left alone meanwhile: asking the server about its streams is work for it too.
    std::this_thread::sleep_for(busyTime);
    for (const auto& process : busy) EXPECT_TRUE(process->Running());
  }
  std::this_thread::sleep_for(1s);
  const std::size_t to = server_.LogMark();
  EXPECT_TRUE(StillPlays()) << "the music stopped";
  const std::vector<std::string> referenceUnderruns = server_.Underruns("reference", from, to);
  std::set<std::string> missedByBoth;
  for (const std::string& line : referenceUnderruns)
    if (std::string cycle = CycleOf(line); !cycle.empty()) missedByBoth.insert(std::move(cycle));
  std::vector<std::string> underruns = server_.Underruns(stream_.mediaName, from, to);
  Report("Dropouts of the program's stream in", busyTime, underruns);
  Report("Dropouts of the reference stream in the same", busyTime, referenceUnderruns);
  std::erase_if(underruns, [&](const std::string& line) { return missedByBoth.contains(CycleOf(line)); });
  EXPECT_TRUE(underruns.empty()) << underruns.size() << " underruns of '" << stream_.mediaName << "' ("
                                 << missedByBoth.size() << " cycles missed by the reference too), first "
                                 << underruns.front();

  // Longer than all the sound the program hands on ahead.
  program_.Program().Signal(SIGSTOP);
  std::this_thread::sleep_for(4s);
  program_.Program().Signal(SIGCONT);
  EXPECT_TRUE(Eventually([&] { return !server_.Underruns(stream_.mediaName, to, server_.LogMark()).empty(); }, 5s))
      << "a stopped program's stream showed no underrun: the check cannot see dropouts";
  EXPECT_TRUE(program_.Program().Running());
}

INSTANTIATE_TEST_SUITE_P(, MusicOnASoundServer, kBothSoundServers, ServerName);

}  // namespace
}  // namespace powapon::testing
