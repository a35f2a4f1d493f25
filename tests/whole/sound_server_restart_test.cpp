// The music when the sound server goes away while it plays and comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "monitor_recording.h"
#include "music_on_sound_server.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 22050;
// Louder than the null sink's silence, quieter than any note of the tune.
constexpr float kSoundLevel = 0.01F;

class SoundServerRestart : public MusicOnASoundServer {};

// The server is stopped and started again while "uu.mid" plays: within two seconds of its return
// the program plays on a stream of it again and the tune is heard, without a restart of the program.
TEST_P(SoundServerRestart, TheTuneIsHeardAgainSoonAfterTheServerRestarts) {
  StartPlaying();
  if (HasFatalFailure()) return;

  server_.Restart();
  const auto back = MonitorRecording::Clock::now();
  MonitorRecording recording(server_, kRate);
  std::optional<PrivateSoundServer::Stream> stream;
  EXPECT_TRUE(Eventually([&] { return (stream = server_.StreamOf(Pid())) && !stream->corked; }, 2s, 100ms))
      << "the program plays on no stream of the restarted server";

  ASSERT_TRUE(Eventually([&] { return recording.Seconds() >= 3; }, 30s, 100ms)) << "parec recorded nothing";
  const std::vector<float> sound = recording.Sound();
  const auto loud =
      std::find_if(sound.begin(), sound.end(), [](float sample) { return std::abs(sample) > kSoundLevel; });
  ASSERT_TRUE(loud != sound.end()) << "nothing was heard in the " << recording.Seconds() << " s after the restart";
  const auto heard = std::chrono::duration<double>(recording.HeardAt(std::size_t(loud - sound.begin())) - back).count();
  EXPECT_LE(heard, 2.0) << "the tune was heard " << heard << " s after the server's return";
  EXPECT_TRUE(program_.Program().Running());
}

INSTANTIATE_TEST_SUITE_P(, SoundServerRestart, kBothSoundServers, ServerName);

}  // namespace
}  // namespace powapon::testing
