// PlayMusic and mid_pNotify against a player that records its calls.
#include "music/play_music.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_media_player.h"

namespace powapon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using V = TMPNotifyValues;

// Ends in a slash, and PlayMusic adds "/dat/" after the folder, which is why the expected paths
// contain a double slash.
const std::string kFolder = "/opt/powapon/";

// A name and the exact calls it should cause, in order; an extra or missing call fails the test.
struct NameCase {
  std::string name;
  std::vector<std::string> calls;
};

class PlayMusicNameTest : public ::testing::TestWithParam<NameCase> {};

// Each row gets a new player, so its call list starts empty. A normal name gives Open and then
// Play, the stop word gives Stop alone, and an empty name must not touch the player, not even to
// stop it.
TEST_P(PlayMusicNameTest, NameDecidesWhatThePlayerIsAsked) {
  FakeMediaPlayer mid_p;
  PlayMusic(mid_p, kFolder, GetParam().name);
  EXPECT_THAT(mid_p.calls, ElementsAreArray(GetParam().calls));
}

INSTANTIATE_TEST_SUITE_P(Names, PlayMusicNameTest,
                         ::testing::Values(NameCase{"uu.mid", {"Open /opt/powapon//dat/uu.mid", "Play"}},
                                           NameCase{"88.mid", {"Open /opt/powapon//dat/88.mid", "Play"}},
                                           NameCase{"not", {"Stop"}},
                                           // Only "not" byte for byte is the stop word.
                                           NameCase{"NOT", {"Open /opt/powapon//dat/NOT", "Play"}},
                                           NameCase{"Not", {"Open /opt/powapon//dat/Not", "Play"}},
                                           NameCase{"not ", {"Open /opt/powapon//dat/not ", "Play"}},
                                           NameCase{"", {}}));

// The failed Open still appears in the list, so the missing Play shows that PlayMusic gave up
// after the failure.
TEST(PlayMusicTest, FailedOpenSkipsThePlayAndIsSwallowed) {
  FakeMediaPlayer mid_p;
  mid_p.failOpen = true;
  EXPECT_NO_THROW(PlayMusic(mid_p, kFolder, "missing.mid"));
  EXPECT_THAT(mid_p.calls, ElementsAre("Open /opt/powapon//dat/missing.mid"));
}

// Both calls use the same player and the list keeps growing, so Stop comes after the failed Play.
// This also shows that a failed Play does not hinder the next call.
TEST(PlayMusicTest, FailedPlayAndFailedStopAreSwallowed) {
  FakeMediaPlayer mid_p;
  mid_p.failPlay = true;
  mid_p.failStop = true;
  EXPECT_NO_THROW(PlayMusic(mid_p, kFolder, "uu.mid"));
  EXPECT_NO_THROW(PlayMusic(mid_p, kFolder, "not"));
  EXPECT_THAT(mid_p.calls, ElementsAre("Open /opt/powapon//dat/uu.mid", "Play", "Stop"));
}

// A report value, whether the window is visible, and whether Play should follow.
struct ReportCase {
  V value;
  bool formVisible;
  bool plays;
};

class MidPNotifyTest : public ::testing::TestWithParam<ReportCase> {};

// OnNotify has to be set before Deliver, since the report reaches mid_pNotify through it. A repeat
// is expected to be a lone Play, with no new Open.
TEST_P(MidPNotifyTest, OnlyASuccessfulReportWhileTheWindowIsVisiblePlaysAgain) {
  FakeMediaPlayer mid_p;
  mid_p.OnNotify = [&] { mid_pNotify(mid_p, GetParam().formVisible); };
  mid_p.Deliver(GetParam().value);
  if (GetParam().plays) {
    EXPECT_THAT(mid_p.calls, ElementsAre("Play"));
  } else {
    EXPECT_THAT(mid_p.calls, IsEmpty());
  }
}

// Success appears with the window both visible and hidden. The other values are tried with it
// visible, so only the value can be what prevents the Play.
INSTANTIATE_TEST_SUITE_P(Reports, MidPNotifyTest,
                         ::testing::Values(ReportCase{V::nvSuccessful, true, true},
                                           ReportCase{V::nvSuccessful, false, false},
                                           ReportCase{V::nvSuperseded, true, false},
                                           ReportCase{V::nvAborted, true, false},
                                           ReportCase{V::nvFailure, true, false}));

// An exception from Play would pass through the OnNotify handler, so mid_pNotify has to catch it
// itself.
TEST(MidPNotifyTest, FailedRepeatIsSwallowed) {
  FakeMediaPlayer mid_p;
  mid_p.failPlay = true;
  mid_p.OnNotify = [&] { mid_pNotify(mid_p, true); };
  EXPECT_NO_THROW(mid_p.Deliver(V::nvSuccessful));
}

}  // namespace
}  // namespace powapon::testing
