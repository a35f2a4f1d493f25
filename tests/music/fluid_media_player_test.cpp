// The FluidSynth player offline: real synthesis played through the simulated sound server with
// the program's own buffer sizes, timed by what the listener hears, with the reports run on the
// test's thread by mid_pNotify.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "music/offline_player.h"
#include "music/play_music.h"
#include "music/test_tunes.h"

namespace powapon::testing {
namespace {

using ::testing::AllOf;
using ::testing::DoubleNear;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::IsEmpty;
using ::testing::Lt;
using ::testing::SizeIs;
using V = TMPNotifyValues;

// A sounding test note is far above this, a released one falls far below it within 0.3 s.
constexpr double kLoud = 0.01;
constexpr double kSilent = 0.0005;
// Time is told in steps of the simulated server.
constexpr double kStepSeconds = static_cast<double>(OfflinePlayer::kStep) / OfflinePlayer::kSampleRate;
// A round lasts the tune's length to the nearest synthesizer block, 1.5 ms at most either way.
constexpr double kRoundSlack = 0.0015 + kStepSeconds;
// A sound that starts is heard within a step.
constexpr double kOnsetSlack = 2 * kStepSeconds;
// The end is reported this long before it is heard.
constexpr double kReportAhead = BackgroundPlay::kReportAheadFrames / double(OfflinePlayer::kSampleRate);
// What the sound card holds when a change comes, and the step in which it comes: a stop, a new
// tune or a start is heard no later.
constexpr double kChangeHeard = 0.03;

// The time from each onset or report to the next.
std::vector<double> Gaps(const std::vector<double>& times) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  return gaps;
}

auto RoundsOf(double seconds) { return Each(DoubleNear(seconds, kRoundSlack)); }

std::vector<double> After(const std::vector<double>& times, double from) {
  std::vector<double> later;
  for (double t : times) {
    if (t >= from) later.push_back(t);
  }
  return later;
}

class FluidPlayerTest : public ::testing::Test {
 protected:
  FluidPlayerTest() {
    folder.AddTune("uu.mid", BeepTune(84, 0.25, 1.0));
    folder.AddTune("88.mid", BeepTune(60, 0.25, 1.5));
    folder.AddTune("long.mid", BeepTune(72, 1.5, 2.0));
  }

  ProgramFolderForTest folder;
  OfflinePlayer rig{folder.Name()};
};

TEST_F(FluidPlayerTest, TuneEndGivesOneSuccessfulReportAndTheRepeatStartsFromTheBeginningWithoutAGap) {
  rig.PlayMusic("uu.mid");
  rig.Listen(3.5);

  const std::vector<double> ends = rig.ReportTimes(V::nvSuccessful);
  EXPECT_THAT(ends, SizeIs(3));
  EXPECT_EQ(rig.heard.size(), ends.size());
  // Every round opens with the tune's first note, right where the previous round ended; each end
  // is reported just before it is heard.
  const std::vector<double> onsets = rig.Onsets(kLoud);
  ASSERT_THAT(onsets, SizeIs(4));
  EXPECT_THAT(onsets[0], DoubleNear(0.0, 0.03));
  EXPECT_THAT(Gaps(onsets), RoundsOf(1.0));
  for (std::size_t i = 0; i < ends.size(); ++i)
    EXPECT_THAT(onsets[i + 1] - ends[i], DoubleNear(kReportAhead, kOnsetSlack));
  EXPECT_GT(rig.Loudness(onsets[3], onsets[3] + 0.2), kLoud);
  // The first round sounds as every later one does, from its first note on.
  EXPECT_GT(rig.Likeness(onsets[0], onsets[1], 0.9), 0.99);
  EXPECT_EQ(rig.Underruns(), 0);
}

// The next round, already rendered, is taken back before a note of it is heard.
TEST_F(FluidPlayerTest, EndWhileTheWindowIsHiddenIsReportedButNotRepeated) {
  rig.formVisible = false;
  rig.PlayMusic("uu.mid");
  rig.Listen(5.0);

  EXPECT_THAT(rig.ReportTimes(V::nvSuccessful), ElementsAre(DoubleNear(1.0 - kReportAhead, kRoundSlack + 0.03)));
  EXPECT_EQ(rig.heard.size(), 1U);
  EXPECT_THAT(rig.Onsets(kLoud), ElementsAre(DoubleNear(0.0, 0.03)));
  for (double from = 1.0; from < 5.0; from += 0.5) EXPECT_LT(rig.Loudness(from, from + 0.5), kSilent) << from;
}

TEST_F(FluidPlayerTest, StopGivesNoSuccessfulReportAndTheTuneStaysSilent) {
  rig.PlayMusic("long.mid");
  rig.Listen(0.5);
  rig.PlayMusic("not");
  rig.Listen(4.0);

  EXPECT_GT(rig.Loudness(0.1, 0.5), kLoud);
  EXPECT_LT(rig.Loudness(0.5 + kChangeHeard, 4.5), kSilent);
  ASSERT_EQ(rig.heard.size(), 1U);
  EXPECT_EQ(rig.heard[0].value, V::nvAborted);
}

// The end is reached and its report is on its way when the stop comes: the report must not
// bring the tune back. (Meanwhile the listener hears the next round begin, as the report is late.)
TEST_F(FluidPlayerTest, StopBetweenTheEndAndItsReportStillKeepsTheTuneSilent) {
  rig.deliverReports = false;
  rig.PlayMusic("uu.mid");
  rig.Listen(1.1);
  rig.PlayMusic("not");
  rig.deliverReports = true;
  rig.Listen(2.0);

  EXPECT_EQ(rig.Count(V::nvSuccessful), 0);
  EXPECT_EQ(rig.Count(V::nvAborted), 1);
  EXPECT_LT(rig.Loudness(1.1 + kChangeHeard, 3.1), kSilent);
}

// "uu.mid" (1 s a round) gives way to "88.mid" (1.5 s a round) just as its own end is being
// reported; from then on only 88.mid's rounds are heard.
TEST_F(FluidPlayerTest, NextTuneReplacesTheCurrentOneForGood) {
  rig.PlayMusic("uu.mid");
  rig.Listen(1.5);
  rig.deliverReports = false;
  rig.Listen(0.46);
  ASSERT_EQ(rig.Count(V::nvSuccessful), 1);
  const double switchAt = rig.Now();
  rig.PlayMusic("88.mid");
  rig.deliverReports = true;
  rig.Listen(5.0);

  EXPECT_EQ(rig.player.FileName, folder.Name() + "/dat/88.mid");
  const std::vector<double> onsets = After(rig.Onsets(kLoud), switchAt - 0.01);
  ASSERT_THAT(onsets, SizeIs(4));
  EXPECT_THAT(onsets[0] - switchAt, AllOf(Ge(0.0), Lt(kChangeHeard)));
  EXPECT_THAT(Gaps(onsets), RoundsOf(1.5));
  EXPECT_GT(rig.Likeness(onsets[0], onsets[1], 1.4), 0.99) << "the new tune's first round is not whole";
  const std::vector<double> ends = After(rig.ReportTimes(V::nvSuccessful), switchAt);
  ASSERT_THAT(ends, SizeIs(3));
  EXPECT_THAT(Gaps(ends), RoundsOf(1.5));
}

// A window that answers late has let the listener pass the ends of several rounds of a short tune:
// the first answer brings them all, each reported and repeated, and the tune plays on without a
// gap.
TEST_F(FluidPlayerTest, RoundsAnsweredLateAreAllReportedAndRepeated) {
  folder.AddTune("short.mid", BeepTune(84, 0.05, 0.3));
  rig.PlayMusic("short.mid");
  rig.deliverReports = false;
  rig.Listen(1.0);
  rig.deliverReports = true;
  rig.DeliverReports();
  rig.Listen(2.0);

  const std::vector<double> onsets = rig.Onsets(kLoud);
  ASSERT_THAT(onsets, SizeIs(Ge(9U)));
  EXPECT_THAT(Gaps(onsets), RoundsOf(0.3));
  EXPECT_GE(rig.Count(V::nvSuccessful), int(onsets.size()) - 1);
  EXPECT_EQ(rig.Underruns(), 0);
}

// The repeat reads the tune's file again: a file changed since the open plays from its beginning in
// place of the round already rendered ahead, which is never heard.
TEST_F(FluidPlayerTest, RepeatOfAChangedFilePlaysTheNewTune) {
  rig.PlayMusic("uu.mid");
  rig.Listen(0.5);
  folder.AddTune("uu.mid", BeepTune(60, 0.5, 1.0));
  rig.Listen(2.3);

  const std::vector<double> ends = rig.ReportTimes(V::nvSuccessful);
  const std::vector<double> onsets = rig.Onsets(kLoud);
  ASSERT_THAT(ends, SizeIs(2));
  ASSERT_THAT(onsets, SizeIs(3));
  EXPECT_THAT(onsets[1] - ends[0], AllOf(Ge(0.0), Lt(0.05)));
  EXPECT_LT(rig.Likeness(onsets[0], onsets[1], 0.2), 0.5) << "the old tune was heard again";
  EXPECT_GT(rig.Likeness(onsets[1], onsets[2], 0.7), 0.99);
}

TEST_F(FluidPlayerTest, NameOfThePlayingTuneStartsItOver) {
  rig.PlayMusic("long.mid");
  rig.Listen(0.5);
  rig.PlayMusic("long.mid");
  rig.Listen(2.1);

  EXPECT_THAT(rig.ReportTimes(V::nvSuccessful), ElementsAre(DoubleNear(2.5 - kReportAhead, kChangeHeard)));
}

TEST_F(FluidPlayerTest, MissingFileStopsTheTuneQuietlyAndALaterGoodNamePlays) {
  rig.PlayMusic("uu.mid");
  rig.Listen(0.1);
  EXPECT_NO_THROW(rig.PlayMusic("missing.mid"));
  rig.Listen(2.0);

  EXPECT_LT(rig.Loudness(0.5, 2.1), kSilent);
  EXPECT_EQ(rig.Count(V::nvSuccessful), 0);
  EXPECT_THROW(rig.player.Play(), std::runtime_error);

  rig.PlayMusic("uu.mid");
  rig.Listen(0.3);
  EXPECT_GT(rig.Loudness(2.11, 2.3), kLoud);
}

TEST_F(FluidPlayerTest, EmptyNameLeavesTheCurrentTuneAlone) {
  rig.PlayMusic("long.mid");
  rig.Listen(0.5);
  rig.PlayMusic("");
  rig.Listen(2.0);

  const std::vector<double> ends = rig.ReportTimes(V::nvSuccessful);
  ASSERT_THAT(ends, ElementsAre(DoubleNear(2.0 - kReportAhead, kRoundSlack + 0.03)));
  const std::vector<double> onsets = rig.Onsets(kLoud);
  ASSERT_THAT(onsets, SizeIs(2));
  EXPECT_THAT(onsets[1] - ends[0], DoubleNear(kReportAhead, kOnsetSlack));
}

TEST_F(FluidPlayerTest, OnlyLowerCaseNotIsTheStopWord) {
  folder.AddTune("NOT", BeepTune(60, 1.0, 1.0));
  folder.AddTune("Not", BeepTune(64, 1.0, 1.0));
  rig.PlayMusic("NOT");
  rig.Listen(0.5);
  EXPECT_GT(rig.Loudness(0.1, 0.5), kLoud);
  rig.PlayMusic("Not");
  rig.Listen(0.5);
  EXPECT_GT(rig.Loudness(0.6, 1.0), kLoud);
  EXPECT_EQ(rig.player.FileName, folder.Name() + "/dat/Not");
}

TEST_F(FluidPlayerTest, FileThatIsNoMidiFailsTheOpenAndPlaysNothing) {
  folder.AddTune("text.mid", {'n', 'o', 't', 'e', 's', '\n'});
  for (const std::string name : {"text.mid", "missing.mid"}) {
    SCOPED_TRACE(name);
    rig.player.FileName = folder.Name() + "/dat/" + name;
    EXPECT_THROW(rig.player.Open(), std::runtime_error);
    EXPECT_NO_THROW(rig.PlayMusic(name));
  }
  rig.Listen(0.5);
  EXPECT_THAT(rig.heard, IsEmpty());
  EXPECT_LT(rig.Loudness(0, 0.5), kSilent);
}

TEST_F(FluidPlayerTest, PlayAndStopWithNothingOpenFail) {
  EXPECT_THROW(rig.player.Play(), std::runtime_error);
  EXPECT_THROW(rig.player.Stop(), std::runtime_error);
  EXPECT_NO_THROW(rig.PlayMusic("not"));
}

TEST(FluidPlayerSoundFontTest, NoSoundFontFailsTheOpen) {
  ProgramFolderForTest folder;
  folder.AddTune("uu.mid", BeepTune(84, 0.25, 1.0));
  OfflinePlayer rig(folder.Name(), folder.Dat().string() + "/no-such-folder");
  rig.player.FileName = folder.Name() + "/dat/uu.mid";
  EXPECT_THROW(rig.player.Open(), std::runtime_error);
  rig.PlayMusic("uu.mid");
  rig.Listen(0.5);
  EXPECT_THAT(rig.heard, IsEmpty());
  EXPECT_LT(rig.Loudness(0, 0.5), kSilent);
}

TEST(FluidPlayerSoundFontTest, SoundFontThatWillNotLoadGivesAFailureReportAndLaterOpensFail) {
  ProgramFolderForTest folder;
  folder.AddTune("uu.mid", BeepTune(84, 0.25, 1.0));
  WriteFile(folder.Dat() / "sf2" / "default-GM.sf2", {'R', 'I', 'F', 'F', 0, 0, 0, 0});
  OfflinePlayer rig(folder.Name(), (folder.Dat() / "sf2").string());
  rig.PlayMusic("uu.mid");
  rig.Listen(0.5);

  ASSERT_EQ(rig.heard.size(), 1U);
  EXPECT_EQ(rig.heard[0].value, V::nvFailure);
  EXPECT_LT(rig.Loudness(0, 0.5), kSilent);
  EXPECT_THROW(rig.player.Open(), std::runtime_error);
}

}  // namespace
}  // namespace powapon::testing
