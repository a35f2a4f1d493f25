// The music's thread when its output is lost: it opens one again, waiting longer after each
// attempt, with the synthesizer it has; the close never waits for it.
#include "music/music_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "music/background_play.h"
#include "music/fluid_media_player.h"
#include "music/scripted_sound_libraries.h"
#include "music/test_tunes.h"
#include "support/fake_call_queue.h"
#include "tools/make_midi/midi_writer.h"

namespace powapon::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
using Clock = std::chrono::steady_clock;
using Kind = OutputChoice::Kind;

const std::vector<OutputChoice> kDesktop = DesktopOutputs();

// The times of the attempts at the first of the desktop's outputs, from the `from`-th attempt on.
std::vector<Clock::time_point> Rounds(const ScriptedSoundLibraries& libraries, std::size_t from) {
  std::vector<Clock::time_point> rounds;
  for (std::size_t i = from; i < libraries.attempts.size(); ++i) {
    if (libraries.attempts[i].kind == kDesktop.front().kind) rounds.push_back(libraries.attempts[i].at);
  }
  return rounds;
}

class MusicServiceTest : public ::testing::Test {
 protected:
  MusicServiceTest() {
    stream.Open(std::make_shared<const Tune>(CheckTune(BeepTune(60, 60.0, 60.0))));
    stream.Play(1);
  }

  // Plays until the current output has heard sound, loses it, and waits until a new attempt
  // has begun.
  void LoseTheOutputWhileItPlays() {
    ASSERT_TRUE(
        libraries.WaitUntil([&] { return !libraries.played.empty() && libraries.played.back().firstSound >= 0; }));
    const auto lock = libraries.Lock();
    attemptsBeforeTheLoss = libraries.attempts.size();
    lostAt = Clock::now();
  }

  // Asked under the libraries' lock.
  std::size_t AttemptsSinceTheLoss() const { return libraries.attempts.size() - attemptsBeforeTheLoss; }

  std::mutex outcomesMutex;
  std::vector<PlayOutcome> outcomes;
  Wakeup wakeup;
  MusicStream stream{[this](std::uint64_t, PlayOutcome outcome) {
                       std::lock_guard lock(outcomesMutex);
                       outcomes.push_back(outcome);
                     },
                     &wakeup};
  ScriptedSoundLibraries libraries;
  std::size_t attemptsBeforeTheLoss = 0;
  Clock::time_point lostAt;
};

TEST_F(MusicServiceTest, ALostOutputIsOpenedAgainWithGrowingWaitsAndTheTunePlaysFromItsBeginning) {
  MusicService service(stream, wakeup, libraries, kDesktop, "");
  LoseTheOutputWhileItPlays();
  libraries.Allow(false);
  libraries.LoseOutput();
  // Two rounds of attempts at each output fail, the third opens.
  ASSERT_TRUE(libraries.WaitUntil([&] { return AttemptsSinceTheLoss() == 2 * kDesktop.size(); }));
  EXPECT_EQ(service.Now(), MusicService::State::Reconnecting);
  libraries.Allow(true);
  ASSERT_TRUE(libraries.WaitUntil([&] { return libraries.played.size() == 2 && libraries.played[1].firstSound >= 0; }));
  EXPECT_EQ(service.Now(), MusicService::State::Playing);

  const auto lock = libraries.Lock();
  EXPECT_EQ(libraries.played[1].firstSound, 0) << "the tune goes on from its beginning";
  EXPECT_EQ(libraries.synthsMade, 1);
  const std::vector<Clock::time_point> rounds = Rounds(libraries, attemptsBeforeTheLoss);
  ASSERT_EQ(rounds.size(), 3U);
  EXPECT_GE(rounds[0] - lostAt, MusicService::kFirstRetry);
  EXPECT_GE(rounds[1] - rounds[0], 2 * MusicService::kFirstRetry);
  EXPECT_GE(rounds[2] - rounds[1], 4 * MusicService::kFirstRetry);
  // Every round tries each of the desktop's outputs.
  EXPECT_EQ(AttemptsSinceTheLoss(), 2 * kDesktop.size() + 1);
  std::lock_guard outcomesLock(outcomesMutex);
  EXPECT_THAT(outcomes, IsEmpty()) << "no failure while the output may come back";
}

// The close comes during a wait of 2 s between two attempts, and ends it at once.
TEST_F(MusicServiceTest, CloseEndsTheWaitForTheNextAttemptAtOnce) {
  auto service = std::make_unique<MusicService>(stream, wakeup, libraries, kDesktop, "");
  LoseTheOutputWhileItPlays();
  libraries.Allow(false);
  libraries.LoseOutput();
  ASSERT_TRUE(libraries.WaitUntil([&] { return AttemptsSinceTheLoss() == 3 * kDesktop.size(); }));

  const auto closing = Clock::now();
  service.reset();
  const auto closed = Clock::now() - closing;
  EXPECT_LT(closed, 4 * MusicService::kFirstRetry) << "half the wait it was in";
  RecordProperty("close_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(closed).count()));
  std::lock_guard outcomesLock(outcomesMutex);
  EXPECT_THAT(outcomes, IsEmpty());
}

// A tune opened while the output is away starts no second music thread: the one that is waiting
// plays it on the output it opens, with the synthesizer it made at the start.
TEST(FluidPlayerReconnectTest, TuneOpenedWhileTheOutputIsAwayPlaysOnTheNextOutput) {
  ProgramFolderForTest folder;
  folder.AddTune("uu.mid", BeepTune(84, 60.0, 60.0));
  // Its note comes half a second into the tune.
  folder.AddTune("88.mid", make_midi::EncodeMidiFile(480, {{{480, 1, {0x90, 60, 100}}}}, 60 * 960));
  WriteFile(folder.Dat() / "sf2" / "default-GM.sf2", {'R', 'I', 'F', 'F'});
  ScriptedSoundLibraries libraries;
  auto queue = std::make_unique<FakeCallQueue>();
  FakeCallQueue& calls = *queue;
  class Borrowed final : public SoundLibraries {
   public:
    explicit Borrowed(SoundLibraries& libraries) : libraries_(libraries) {}
    std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                            const std::atomic<bool>& quit) override {
      return libraries_.OpenOutput(choice, wakeup, quit);
    }
    std::unique_ptr<ChannelSynth> MakeSynth(const std::string& soundFont) override {
      return libraries_.MakeSynth(soundFont);
    }

   private:
    SoundLibraries& libraries_;
  };
  FluidMediaPlayer player(std::move(queue), FluidPlayerSetup{(folder.Dat() / "sf2").string(), kDesktop,
                                                             [&] { return std::make_unique<Borrowed>(libraries); }});
  std::vector<TMPNotifyValues> reports;
  player.OnNotify = [&] { reports.push_back(player.NotifyValue()); };
  const auto playMusic = [&](const std::string& name) {
    player.FileName = folder.Name() + "/dat/" + name;
    player.Open();
    player.Play();
    calls.RunPosted();
  };

  playMusic("uu.mid");
  ASSERT_TRUE(libraries.WaitUntil([&] { return !libraries.played.empty() && libraries.played[0].firstSound >= 0; }));
  libraries.Allow(false);
  std::size_t before = 0;
  {
    const auto lock = libraries.Lock();
    before = libraries.attempts.size();
  }
  libraries.LoseOutput();
  ASSERT_TRUE(libraries.WaitUntil([&] { return libraries.attempts.size() > before; }));
  playMusic("88.mid");
  libraries.Allow(true);
  ASSERT_TRUE(libraries.WaitUntil([&] { return libraries.played.size() == 2 && libraries.played[1].firstSound >= 0; }));
  calls.RunPosted();

  const auto lock = libraries.Lock();
  EXPECT_EQ(libraries.synthsMade, 1);
  EXPECT_NEAR(double(libraries.played[1].firstSound), 0.5 * BackgroundPlay::kSampleRate, BackgroundPlay::kSynthBlock)
      << "88.mid, from its beginning";
  EXPECT_THAT(reports, Not(Contains(TMPNotifyValues::nvFailure)));
}

}  // namespace
}  // namespace powapon::testing
