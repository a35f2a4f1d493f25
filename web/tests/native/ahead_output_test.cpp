// The music worker's output: how far ahead of the listener it renders, where a restart splices in,
// and how what the graph has played reaches the source.
#include "web/music/ahead_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "music/sound_source.h"

namespace powapon::testing {
namespace {

// A source that plays on for ever, each sample its frame's position, with the restarts and the
// positions heard written down.
class CountingSource final : public SoundSource {
 public:
  bool RestartWanted() const override { return restartWanted; }
  void Restarted(std::int64_t at) override {
    restarts.push_back(at);
    position = at;
    restartWanted = false;
  }
  int Fill(float* interleaved, int frames) override {
    if (restartWanted) return 0;
    for (int i = 0; i < frames; ++i) interleaved[2 * i] = interleaved[2 * i + 1] = float(position + i);
    position += frames;
    return frames;
  }
  void Heard(std::int64_t upTo) override {
    heard.push_back(upTo);
    if (!due.empty() && due.front() <= upTo) due.pop_front();
  }
  std::optional<std::int64_t> NextDue() const override {
    return due.empty() ? std::nullopt : std::optional(due.front());
  }
  bool AtRest() const override { return atRest; }

  bool restartWanted = false;
  bool atRest = false;
  std::int64_t position = 0;
  std::vector<std::int64_t> restarts;
  std::vector<std::int64_t> heard;
  std::deque<std::int64_t> due;
};

class AheadOutputTest : public ::testing::Test {
 protected:
  AheadOutput::Piece Next(std::int64_t listener) { return output.Next(samples.data(), listener); }
  // Pieces until the output holds enough, with the listener where it was last heard.
  std::vector<AheadOutput::Piece> Fill(std::int64_t listener) {
    std::vector<AheadOutput::Piece> pieces;
    for (auto piece = Next(listener); piece.frames > 0 || piece.splice; piece = Next(listener)) pieces.push_back(piece);
    return pieces;
  }

  CountingSource source;
  AheadOutput output{source};
  std::vector<float> samples = std::vector<float>(2 * AheadOutput::kPieceFrames);
};

TEST_F(AheadOutputTest, RendersASmallSplicedPieceFirstThenWholePiecesUpToThreeSecondsAhead) {
  const auto pieces = Fill(0);
  ASSERT_GE(pieces.size(), 2U);
  EXPECT_TRUE(pieces[0].splice);
  EXPECT_EQ(pieces[0].frames, AheadOutput::kFirstFrames);
  std::int64_t end = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].at, end) << "piece " << i << " does not follow the one before";
    if (i > 0) {
      EXPECT_FALSE(pieces[i].splice);
      EXPECT_EQ(pieces[i].frames, AheadOutput::kPieceFrames);
    }
    end += pieces[i].frames;
  }
  EXPECT_LE(end, AheadOutput::kAheadFrames);
  EXPECT_GT(end, AheadOutput::kAheadFrames - AheadOutput::kPieceFrames);
  // The samples are the source's, from the last piece's first frame.
  EXPECT_EQ(samples[0], float(pieces.back().at));

  // Once a piece's worth has been heard, one more piece.
  output.Heard(AheadOutput::kPieceFrames);
  const auto more = Fill(0);
  ASSERT_EQ(more.size(), 1U);
  EXPECT_EQ(more[0].at, end);
}

// A restart splices in where the listener is thought to be, but never before what was heard (that
// is gone) nor beyond what the page holds (it would wait in silence for the splice).
TEST_F(AheadOutputTest, ARestartSplicesAtTheListenerWithinWhatWasHeardAndWhatIsHeld) {
  struct Case {
    const char* what;
    std::int64_t listener;
    std::int64_t expected;
  };
  constexpr std::int64_t kHeard = 10000;
  for (const Case& c : {Case{"between", 12345, 12345}, Case{"behind what was heard", 5000, kHeard},
                        Case{"beyond what is held", 1'000'000, -1}}) {
    SCOPED_TRACE(c.what);
    CountingSource fresh;
    AheadOutput ahead(fresh);
    std::vector<float> buffer(2 * AheadOutput::kPieceFrames);
    while (ahead.Next(buffer.data(), 0).frames > 0) {
    }
    ahead.Heard(kHeard);
    const std::int64_t held = ahead.Written();
    fresh.restartWanted = true;
    const auto piece = ahead.Next(buffer.data(), c.listener);
    const std::int64_t at = c.expected < 0 ? held : c.expected;
    EXPECT_TRUE(piece.splice);
    EXPECT_EQ(piece.at, at);
    EXPECT_EQ(fresh.restarts.back(), at);
    EXPECT_EQ(piece.frames, AheadOutput::kFirstFrames);
  }
}

TEST_F(AheadOutputTest, ASourceAtRestGetsASpliceAloneAndThenNothing) {
  Fill(0);
  output.Heard(4096);
  source.atRest = true;
  source.restartWanted = true;
  const auto splice = Next(4096);
  EXPECT_TRUE(splice.splice);
  EXPECT_EQ(splice.frames, 0);
  EXPECT_EQ(splice.at, 4096);
  const auto after = Next(4096);
  EXPECT_FALSE(after.splice);
  EXPECT_EQ(after.frames, 0);
}

// The ends of short rounds are told one by one, each as the source asks for it.
TEST_F(AheadOutputTest, EveryDuePositionPassedIsToldOnItsOwn) {
  Fill(0);
  source.due = {100, 200, 5000};
  output.Heard(300);
  EXPECT_EQ(source.heard, (std::vector<std::int64_t>{100, 200}));
  ASSERT_TRUE(output.NextDue());
  EXPECT_EQ(*output.NextDue(), 5000);
}

TEST_F(AheadOutputTest, ALostGraphStartsAgainAtZeroWithASplice) {
  Fill(0);
  output.Heard(30000);
  output.Lose();
  const auto piece = Next(0);
  EXPECT_TRUE(piece.splice);
  EXPECT_EQ(piece.at, 0);
  EXPECT_EQ(source.restarts.back(), 0);
  // The output holds its three seconds again from 0, not from what was heard before.
  std::int64_t end = piece.frames;
  for (const auto& more : Fill(0)) end = more.at + more.frames;
  EXPECT_LE(end, AheadOutput::kAheadFrames);
}

}  // namespace
}  // namespace powapon::testing
