// The player on a real audio driver, in real time: ALSA's null device takes the sound as fast as
// it comes, so the tune's rounds pass quickly; a PulseAudio server of the test's own shows the
// stream as the desktop's mixer sees it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "music/fluid_media_player.h"
#include "music/play_music.h"
#include "music/test_tunes.h"
#include "music/watched_sound_libraries.h"
#include "support/fake_call_queue.h"
#include "support/eventually.h"
#include "support/private_sound_server.h"

namespace powapon::testing {
namespace {

using V = TMPNotifyValues;

// The player on the given output, with the libraries kept where the test can watch them.
struct WatchedPlayer {
  explicit WatchedPlayer(OutputChoice output) {
    auto queue = std::make_unique<FakeCallQueue>();
    calls = queue.get();
    player = std::make_unique<FluidMediaPlayer>(
        std::move(queue),
        FluidPlayerSetup{kSoundFontFolder, {std::move(output)},
                         WatchedSoundLibraries::Maker(WatchedSoundLibraries::Play::ByTheOutput, libraries)});
  }
  // Starts the music's thread, which the player has posted, and waits until the output plays the
  // stream; the stream, or nothing when the output or the SoundFont could not be had.
  SoundSource* Start() {
    calls->RunPosted();
    return libraries ? libraries->WaitForSource() : nullptr;
  }

  FakeCallQueue* calls = nullptr;
  WatchedSoundLibraries* libraries = nullptr;
  std::unique_ptr<FluidMediaPlayer> player;
};

// The reports from the audio thread reach the player's owner only through its queue, on the thread
// that runs the queued calls.
TEST(FluidPlayerAudioOutputTest, ReportsFromTheAudioThreadArriveThroughTheQueue) {
  ProgramFolderForTest folder;
  folder.AddTune("uu.mid", BeepTune(84, 0.05, 0.2));
  WatchedPlayer watched({OutputChoice::Kind::Alsa, "null"});
  FakeCallQueue& calls = *watched.calls;
  auto& player = watched.player;
  const std::thread::id testThread = std::this_thread::get_id();
  int successful = 0;
  bool offThread = false;
  player->OnNotify = [&] {
    offThread = offThread || std::this_thread::get_id() != testThread;
    if (player->NotifyValue() == V::nvSuccessful) ++successful;
    mid_pNotify(*player, true);
  };
  player->FileName = folder.Name() + "/dat/uu.mid";
  player->Open();
  player->Play();
  SoundSource* stream = watched.Start();
  if (!stream) GTEST_SKIP() << "no ALSA null device here";

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (successful < 3 && std::chrono::steady_clock::now() < deadline) {
    if (calls.RunPosted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(successful, 3);
  EXPECT_FALSE(offThread);

  // Stopped, the device is dropped once the stream falls silent; a play starts it again.
  player->Stop();
  EXPECT_TRUE(Eventually([&] { return stream->AtRest(); }, std::chrono::seconds(20)));
  const int beforeStop = successful;
  player->Play();
  while (successful < beforeStop + 2 && std::chrono::steady_clock::now() < deadline + std::chrono::seconds(20)) {
    if (calls.RunPosted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(successful, beforeStop + 2);

  // Destroying the player while it plays stops the audio thread and drops the queued reports.
  const auto before = std::chrono::steady_clock::now();
  player.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

// A stopped tune leaves nothing to hear: the stream is corked, so the server's sink and the sound
// card may sleep, and a play lets it go again.
TEST(FluidPlayerAudioOutputTest, AStoppedTuneCorksTheStreamAndAPlayUncorksIt) {
  PrivateSoundServer server;
  for (const auto& [name, value] : server.Environment()) ::setenv(name.c_str(), value.c_str(), 1);
  ProgramFolderForTest folder;
  folder.AddTune("uu.mid", BeepTune(84, 0.5, 1.0));
  WatchedPlayer watched({OutputChoice::Kind::SoundServer, ""});
  auto& player = watched.player;
  player->FileName = folder.Name() + "/dat/uu.mid";
  player->Open();
  player->Play();
  ASSERT_TRUE(watched.Start()) << "the private sound server took no stream";

  const auto corked = [&](bool wanted) {
    return Eventually(
        [&] {
          const auto stream = server.StreamOf(::getpid());
          return stream && stream->corked == wanted;
        },
        std::chrono::seconds(20), std::chrono::milliseconds(100));
  };
  ASSERT_TRUE(corked(false)) << "the tune never played";
  player->Stop();
  const auto stopped = std::chrono::steady_clock::now();
  EXPECT_TRUE(corked(true));
  RecordProperty(
      "ms_until_corked",
      std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped).count()));
  player->Play();
  EXPECT_TRUE(corked(false));
  player.reset();
}

}  // namespace
}  // namespace powapon::testing
