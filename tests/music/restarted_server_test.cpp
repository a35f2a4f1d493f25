// The music on a PulseAudio server of the test's own that goes away and comes back on the same
// socket, or that kills the music's stream: the stream comes back by itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "music/music_service.h"
#include "music/test_tunes.h"
#include "support/fake_channel_synth.h"
#include "support/eventually.h"
#include "support/private_sound_server.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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
    server = std::make_unique<PrivateSoundServer>();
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

  // The one playback stream that sounds now (uncorked), by index.
  std::optional<int> SoundingStream() const {
    std::vector<int> sounding;
    for (const PrivateSoundServer::Stream& playback :
         server->Streams().value_or(std::vector<PrivateSoundServer::Stream>{})) {
      if (!playback.corked) sounding.push_back(playback.index);
    }
    if (sounding.size() != 1) return std::nullopt;
    return sounding[0];
  }

  std::unique_ptr<PrivateSoundServer> server;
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
  server->Stop();
  const auto killed = Clock::now();
  ASSERT_TRUE(Eventually([&] { return service->Now() == MusicService::State::Reconnecting; }, 10s));
  server->Start();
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
