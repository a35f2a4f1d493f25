// The program's own two tunes, as the build writes them into the app folder, rendered offline.
#include <gtest/gtest.h>

#include "music/offline_player.h"

namespace powapon::test {
namespace {

using V = TMPNotifyValues;

class TuneTest : public ::testing::TestWithParam<const char*> {};

// One round and the start of the next: the tune lasts half a minute to a minute, holds no
// silence (no stretch of half a second falls quiet, not even where it starts over), and does
// not clip.
TEST_P(TuneTest, LoopsForHalfAMinuteToAMinuteWithoutFallingSilent) {
  OfflinePlayer rig(POWAPON_APP_DIR "/");
  rig.PlayMusic(GetParam());
  while (rig.Count(V::nvSuccessful) == 0 && rig.Now() < 61) rig.Render(1.0);
  ASSERT_EQ(rig.Count(V::nvSuccessful), 1);
  const double length = rig.ReportTimes(V::nvSuccessful)[0];
  rig.Render(3.0);

  EXPECT_GE(length, 30.0);
  EXPECT_LE(length, 60.0);
  EXPECT_GT(rig.QuietestStretch(0, length + 3, 0.5), 0.01);
  EXPECT_GT(rig.Loudness(0, length), 0.03);
  EXPECT_LT(rig.Peak(), 1.0);
  RecordProperty("seconds", std::to_string(length));
  RecordProperty("loudness", std::to_string(rig.Loudness(0, length)));
  RecordProperty("quietest_half_second", std::to_string(rig.QuietestStretch(0, length + 3, 0.5)));
  RecordProperty("peak", std::to_string(rig.Peak()));
}

INSTANTIATE_TEST_SUITE_P(Tunes, TuneTest, ::testing::Values("uu.mid", "88.mid"),
                         [](const auto& param) { return std::string(param.param[0] == 'u' ? "uu" : "n88"); });

}  // namespace
}  // namespace powapon::test
