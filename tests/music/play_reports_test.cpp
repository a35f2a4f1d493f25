// Which completion report each play gets.
#include "music/play_reports.h"

#include <gtest/gtest.h>

namespace powapon::testing {
namespace {

using V = TMPNotifyValues;

// Begin hands out an id and, in superseded, the report owed to a play it pushes aside. A first
// play pushes nothing aside, so that field is empty. Resolve settles the id it is given, so asking
// again for the same id gives nullopt and one play cannot be reported twice.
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
  // Cut reports for the waiting play and forgets it, so the end that arrives afterwards under its
  // id finds nothing to settle.
  EXPECT_EQ(reports.Cut(), V::nvAborted);
  EXPECT_EQ(reports.Resolve(play.id, PlayOutcome::ReachedEnd), std::nullopt);
}

TEST(PlayReportsTest, NewPlaySupersedesTheWaitingOneAndOnlyItsOwnEndCounts) {
  PlayReports reports;
  const auto first = reports.Begin();
  const auto second = reports.Begin();
  EXPECT_EQ(second.superseded, V::nvSuperseded);
  EXPECT_NE(first.id, second.id);
  // The late end of the first play must not use up the second one's report.
  EXPECT_EQ(reports.Resolve(first.id, PlayOutcome::ReachedEnd), std::nullopt);
  EXPECT_EQ(reports.Resolve(second.id, PlayOutcome::ReachedEnd), V::nvSuccessful);
}

TEST(PlayReportsTest, NothingWaitingMeansNothingToCut) {
  PlayReports reports;
  EXPECT_EQ(reports.Cut(), std::nullopt);
  const auto play = reports.Begin();
  // Resolving empties the waiting place, so neither a later Cut nor the next Begin has a play to
  // report.
  reports.Resolve(play.id, PlayOutcome::ReachedEnd);
  EXPECT_EQ(reports.Cut(), std::nullopt);
  EXPECT_FALSE(reports.Begin().superseded);
}

}  // namespace
}  // namespace powapon::testing
