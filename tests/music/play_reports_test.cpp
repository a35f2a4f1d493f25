// Which completion report each play gets, and when the rendering thread calls a play ended.
#include <gtest/gtest.h>

#include "music/play_reports.h"
#include "music/play_watch.h"

namespace powapon {
namespace {

using V = TMPNotifyValues;

TEST(PlayReportsTest, PlayThatReachedItsEndIsSuccessfulOnce) {
  PlayReports reports;
  const auto play = reports.Begin();
  EXPECT_FALSE(play.superseded);
  EXPECT_EQ(reports.Resolve(play.id, PlayOutcome::ReachedEnd), V::nvSuccessful);
  EXPECT_EQ(reports.Resolve(play.id, PlayOutcome::ReachedEnd), std::nullopt);
}

TEST(PlayReportsTest, PlayThatFailedReportsFailure) {
  PlayReports reports;
  const auto play = reports.Begin();
  EXPECT_EQ(reports.Resolve(play.id, PlayOutcome::Failed), V::nvFailure);
}

// The end was reached, but a stop or close came before the report: the play was cut short and
// must not be repeated.
TEST(PlayReportsTest, CutBeforeTheReportTurnsTheEndIntoAborted) {
  PlayReports reports;
  const auto play = reports.Begin();
  EXPECT_EQ(reports.Cut(), V::nvAborted);
  EXPECT_EQ(reports.Resolve(play.id, PlayOutcome::ReachedEnd), std::nullopt);
}

TEST(PlayReportsTest, NewPlaySupersedesTheWaitingOneAndOnlyItsOwnEndCounts) {
  PlayReports reports;
  const auto first = reports.Begin();
  const auto second = reports.Begin();
  EXPECT_EQ(second.superseded, V::nvSuperseded);
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(reports.Resolve(first.id, PlayOutcome::ReachedEnd), std::nullopt);
  EXPECT_EQ(reports.Resolve(second.id, PlayOutcome::ReachedEnd), V::nvSuccessful);
}

TEST(PlayReportsTest, NothingWaitingMeansNothingToCut) {
  PlayReports reports;
  EXPECT_EQ(reports.Cut(), std::nullopt);
  const auto play = reports.Begin();
  reports.Resolve(play.id, PlayOutcome::ReachedEnd);
  EXPECT_EQ(reports.Cut(), std::nullopt);
  EXPECT_FALSE(reports.Begin().superseded);
}

TEST(PlayWatchTest, EndsWhenTheTickReachesTheLastTickAndOnlyOnce) {
  PlayWatch watch(7, 960);
  EXPECT_EQ(watch.OnTick(0), std::nullopt);
  EXPECT_EQ(watch.OnTick(959), std::nullopt);
  EXPECT_EQ(watch.OnTick(961), PlayOutcome::ReachedEnd);
  EXPECT_TRUE(watch.Over());
  EXPECT_EQ(watch.OnTick(1000), std::nullopt);
  // The player calls itself done seconds later; that is no failure.
  EXPECT_EQ(watch.OnPlayerDone(), std::nullopt);
  EXPECT_EQ(watch.PlayId(), 7U);
}

TEST(PlayWatchTest, PlayerDoneBeforeTheEndIsAFailure) {
  PlayWatch watch(1, 960);
  EXPECT_EQ(watch.OnPlayerDone(), PlayOutcome::Failed);
  EXPECT_EQ(watch.OnTick(960), std::nullopt);
}

TEST(PlayWatchTest, RenewedPlayTakesOverTheOutcome) {
  PlayWatch watch(1, 960);
  watch.Renew(2);
  EXPECT_EQ(watch.OnTick(960), PlayOutcome::ReachedEnd);
  EXPECT_EQ(watch.PlayId(), 2U);
}

}  // namespace
}  // namespace powapon
