// The player on a real audio driver, in real time: ALSA's null device takes the sound as fast as
// it comes, so the tune's rounds pass quickly.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "music/fluid_media_player.h"
#include "music/play_music.h"
#include "music/test_tunes.h"
#include "support/fake_call_queue.h"

namespace powapon::testing {
namespace {

using V = TMPNotifyValues;

// The reports from the audio thread reach the player's owner only through its queue, on the thread
// that runs the queued calls.
TEST(FluidPlayerAudioOutputTest, ReportsFromTheAudioThreadArriveThroughTheQueue) {
  ProgramFolderForTest folder;
  folder.AddTune("uu.mid", BeepTune(84, 0.05, 0.2));
  auto queue = std::make_unique<FakeCallQueue>();
  FakeCallQueue& calls = *queue;
  auto player = std::make_unique<FluidMediaPlayer>(
      std::move(queue), FluidPlayerSetup{kSoundFontFolder, {{OutputChoice::Kind::Alsa, "null"}}, LinkedSoundLibraries});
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
  if (!player->WaitForSoundFont()) GTEST_SKIP() << "no ALSA null device here";

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (successful < 3 && std::chrono::steady_clock::now() < deadline) {
    if (calls.RunPosted() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(successful, 3);
  EXPECT_FALSE(offThread);

  // Destroying the player while it plays stops the audio thread and drops the queued reports.
  const auto before = std::chrono::steady_clock::now();
  player.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

}  // namespace
}  // namespace powapon::testing
