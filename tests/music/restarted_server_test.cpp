// The music on a PulseAudio server of the test's own that goes away and comes back on the same
// socket, or that kills the music's stream: the stream comes back by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "eventually.h"
#include "music/music_service.h"
#include "music/test_tunes.h"
#include "process.h"
#include "support/fake_channel_synth.h"
#include "support/temp_folder.h"

namespace powapon::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A server with one null sink on a socket in a scratch folder, started again on the same socket
// after it is killed.
class RestartableServer {
 public:
  RestartableServer() : scratch_("powapon-restart-") {
    for (const char* folder : {"home", "config", "runtime", "state"}) fs::create_directory(scratch_.Path() / folder);
    fs::permissions(scratch_.Path() / "runtime", fs::perms::owner_all);
  }

  // What libpulse needs to reach this server and no other.
  std::map<std::string, std::string> Environment() const {
    return {{"PULSE_SERVER", "unix:" + Socket().string()},
            {"PULSE_COOKIE", (scratch_.Path() / "cookie").string()},
            {"PULSE_CLIENTCONFIG", (scratch_.Path() / "client.conf").string()}};
  }

  bool Answers() const { return Pactl({"info"}).has_value(); }
  void Kill() {
    server_->Signal(SIGKILL);
    server_->Wait(10s);
  }
  // A server on the socket, a new one after a kill; true once it answers.
  bool Start() {
    fs::remove(Socket());
    fs::remove(scratch_.Path() / "cli");
    const std::map<std::string, std::string> environment = {
        {"HOME", (scratch_.Path() / "home").string()},
        {"XDG_CONFIG_HOME", (scratch_.Path() / "config").string()},
        {"XDG_RUNTIME_DIR", (scratch_.Path() / "runtime").string()},
        {"PULSE_RUNTIME_PATH", (scratch_.Path() / "runtime").string()},
        {"PULSE_STATE_PATH", (scratch_.Path() / "state").string()},
    };
    server_ = std::make_unique<Process>(
        std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                 "--use-pid-file=no", "--no-cpu-limit",
                                 "--load=module-null-sink norewinds=1 sink_name=powapon_test_sink",
                                 "--load=module-native-protocol-unix socket=" + Socket().string() + " auth-anonymous=1",
                                 "--load=module-cli-protocol-unix socket=" + (scratch_.Path() / "cli").string()},
        environment);
    return Eventually([&] { return !server_->Running() || Answers(); }, 30s, 20ms) && server_->Running();
  }

  // The playback streams that sound now (uncorked), by index.
  std::vector<int> SoundingStreams() const {
    std::vector<int> sounding;
    std::istringstream lines(Pactl({"list", "sink-inputs"}).value_or(""));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("Sink Input #")) sounding.push_back(std::stoi(line.substr(12)));
      if (line.find("Corked: yes") != std::string::npos && !sounding.empty()) sounding.pop_back();
    }
    return sounding;
  }
  // As the desktop's mixer or an unplugged device does. This pactl cannot; pacmd finds the
  // server's command socket, and its process id, in the folder it is given.
  bool KillStream(int index) const {
    std::ofstream(scratch_.Path() / "pid") << server_->pid() << '\n';
    return RunCommand({"pacmd", "kill-sink-input", std::to_string(index)},
                      {{"PULSE_RUNTIME_PATH", scratch_.Path().string()}}, 10s)
        .has_value();
  }

 private:
  fs::path Socket() const { return scratch_.Path() / "pulse.sock"; }
  std::optional<std::string> Pactl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto environment = Environment();
    environment["LC_ALL"] = "C";
    return RunCommand(argv, environment, 10s);
  }

  TempFolder scratch_;
  std::unique_ptr<Process> server_;
};

// The outputs on libpulse, and a synthesizer that needs no SoundFont.
class ServerOutputs final : public SoundLibraries {
 public:
  std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                          const std::atomic<bool>& quit) override {
    return linked_->OpenOutput(choice, wakeup, quit);
  }
  std::unique_ptr<ChannelSynth> MakeSynth(const std::string&) override { return std::make_unique<FakeChannelSynth>(); }

 private:
  std::unique_ptr<SoundLibraries> linked_ = LinkedSoundLibraries();
};

class RestartedServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<RestartableServer>();
    if (!server->Start()) GTEST_SKIP() << "no PulseAudio server here";
    for (const auto& [name, value] : server->Environment()) ::setenv(name.c_str(), value.c_str(), 1);
    stream.Open(std::make_shared<const Tune>(CheckTune(BeepTune(60, 600.0, 600.0))));
    stream.Play(1);
    service = std::make_unique<MusicService>(stream, wakeup, libraries,
                                             std::vector{OutputChoice{OutputChoice::Kind::SoundServer, ""}}, "");
  }
  void TearDown() override {
    service.reset();
    for (const auto& [name, value] : server ? server->Environment() : std::map<std::string, std::string>{}) {
      ::unsetenv(name.c_str());
    }
  }

  std::optional<int> SoundingStream() const {
    const std::vector<int> sounding = server->SoundingStreams();
    if (sounding.size() != 1) return std::nullopt;
    return sounding[0];
  }

  std::unique_ptr<RestartableServer> server;
  Wakeup wakeup;
  std::atomic<int> failures{0};
  MusicStream stream{[this](std::uint64_t, PlayOutcome outcome) {
                       if (outcome == PlayOutcome::Failed) ++failures;
                     },
                     &wakeup};
  ServerOutputs libraries;
  std::unique_ptr<MusicService> service;
};

TEST_F(RestartedServerTest, TheStreamComesBackOnTheServerStartedAgain) {
  ASSERT_TRUE(Eventually([&] { return SoundingStream().has_value(); }, 20s));
  server->Kill();
  const auto killed = Clock::now();
  ASSERT_TRUE(Eventually([&] { return service->Now() == MusicService::State::Reconnecting; }, 10s));
  ASSERT_TRUE(server->Start());
  const auto back = Clock::now();

  // A server back within a second finds the next attempt at most a second away.
  const auto limit = back - killed < 1s ? 2s : 2s + MusicService::kLongestRetry;
  EXPECT_TRUE(Eventually([&] { return SoundingStream().has_value(); }, limit));
  RecordProperty("back_ms",
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - back).count()));
  EXPECT_EQ(service->Now(), MusicService::State::Playing);
  EXPECT_EQ(failures, 0);
}

TEST_F(RestartedServerTest, AKilledStreamIsOpenedAgain) {
  std::optional<int> first;
  ASSERT_TRUE(Eventually([&] { return (first = SoundingStream()).has_value(); }, 20s));
  ASSERT_TRUE(server->KillStream(*first));

  EXPECT_TRUE(Eventually([&] { return SoundingStream().value_or(*first) != *first; }, 2s));
  EXPECT_EQ(service->Now(), MusicService::State::Playing);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace powapon::testing
