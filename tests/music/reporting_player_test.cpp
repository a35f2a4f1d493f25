// The reporting player that both front ends share, over a scripted transport: which report each
// play gets, when it is delivered and in what order, and what the stream is told.
#include "music/reporting_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace powapon::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using V = TMPNotifyValues;

std::string Named(V value) {
  switch (value) {
    case V::nvSuccessful: return "successful";
    case V::nvSuperseded: return "superseded";
    case V::nvAborted: return "aborted";
    case V::nvFailure: return "failure";
  }
  return "?";
}

// Records the player's calls and the reports delivered in one log, keeps the calls posted until
// the test runs them as the event loop would, and, where the test says so, learns the end of a
// play during the call that starts it, as a stream does whose listener has passed that end already.
class ScriptedTransport final : public PlayTransport {
 public:
  explicit ScriptedTransport(std::vector<std::string>& log) : log_(log) {}

  void Post(std::function<void()> call) override { posted.push_back(std::move(call)); }
  void Connect(ReportingPlayer& player) override { player_ = &player; }
  void Open(const std::string& fileName) override {
    if (fileName == "missing.mid") throw std::runtime_error("no such file");
    log_.push_back("open " + fileName);
  }
  void Close() override { log_.push_back("close"); }
  void Rewind() override { log_.push_back("rewind"); }
  void Play(std::uint64_t playId) override {
    log_.push_back("play " + std::to_string(playId));
    if (playsEndingAtOnce > 0) {
      --playsEndingAtOnce;
      player_->Learnt(playId, PlayOutcome::ReachedEnd);
    }
  }
  void Stop() override { log_.push_back("stop"); }
  void Answered(std::uint64_t playId) override { log_.push_back("answered " + std::to_string(playId)); }

  // Runs the turns asked for so far, and those they ask for in turn; how many ran.
  int RunTurns() {
    int ran = 0;
    while (!posted.empty()) {
      auto call = std::move(posted.front());
      posted.erase(posted.begin());
      call();
      ++ran;
    }
    return ran;
  }

  std::vector<std::function<void()>> posted;
  int playsEndingAtOnce = 0;

 private:
  std::vector<std::string>& log_;
  ReportingPlayer* player_ = nullptr;
};

// The player on its transport, with the log of both.
struct Rig {
  Rig() {
    auto owned = std::make_unique<ScriptedTransport>(log);
    transport = owned.get();
    player = std::make_unique<ReportingPlayer>(std::move(owned));
    player->OnNotify = [this] {
      log.push_back("report " + Named(player->NotifyValue()));
      if (onReport) onReport();
    };
  }

  void Open(const std::string& name = "uu.mid") {
    player->FileName = name;
    player->Open();
  }
  // The log from here on.
  std::vector<std::string> Fresh() {
    std::vector<std::string> fresh(log.begin() + std::ptrdiff_t(seen), log.end());
    seen = log.size();
    return fresh;
  }

  std::vector<std::string> log;
  std::size_t seen = 0;
  ScriptedTransport* transport = nullptr;
  std::unique_ptr<ReportingPlayer> player;
  // What the window does with each report, after it is logged.
  std::function<void()> onReport;
};

TEST(ReportingPlayerTest, EndOfThePlayIsSuccessfulAndThenTheStreamIsToldItWasAnswered) {
  Rig rig;
  rig.Open();
  rig.player->Play();
  rig.Fresh();
  rig.player->Outcome(1, PlayOutcome::ReachedEnd);
  EXPECT_THAT(rig.Fresh(), ElementsAre("report successful", "answered 1"));
  // The stream's word comes once; a second one is not a second report.
  rig.player->Outcome(1, PlayOutcome::ReachedEnd);
  EXPECT_THAT(rig.Fresh(), ElementsAre("answered 1"));
}

TEST(ReportingPlayerTest, FailureWithoutAPlayIdFailsThePlayThatWaits) {
  Rig rig;
  rig.Open();
  rig.player->Play();
  rig.player->Play();
  rig.transport->RunTurns();
  rig.Fresh();
  rig.player->Outcome(std::nullopt, PlayOutcome::Failed);
  EXPECT_THAT(rig.Fresh(), ElementsAre("report failure", "answered 2"));
}

// A stop, a close (the next Open) or a new play cuts the waiting play short: its report is decided
// at once, and the end the stream learns afterwards, however close behind, is no report of its own.
TEST(ReportingPlayerTest, CutPlayGetsItsReportAtTheNextTurnAndItsLateEndNone) {
  struct Case {
    std::string what;
    std::function<void(ReportingPlayer&)> cut;
    std::string report;
  };
  for (const Case& cut : std::vector<Case>{
           {"stop", [](ReportingPlayer& p) { p.Stop(); }, "report aborted"},
           {"open", [](ReportingPlayer& p) { p.Open(); }, "report aborted"},
           {"open of a missing file",
            [](ReportingPlayer& p) {
              p.FileName = "missing.mid";
              EXPECT_THROW(p.Open(), std::runtime_error);
            },
            "report aborted"},
           {"play", [](ReportingPlayer& p) { p.Play(); }, "report superseded"},
       }) {
    SCOPED_TRACE(cut.what);
    Rig rig;
    rig.Open();
    rig.player->Play();
    cut.cut(*rig.player);
    EXPECT_THAT(rig.Fresh(), ::testing::Not(::testing::Contains(cut.report))) << "delivered inside the call";
    EXPECT_EQ(rig.transport->RunTurns(), 1);
    EXPECT_THAT(rig.Fresh(), ElementsAre(cut.report));
    rig.player->Outcome(1, PlayOutcome::ReachedEnd);
    EXPECT_THAT(rig.Fresh(), ElementsAre("answered 1"));
  }
}

TEST(ReportingPlayerTest, NothingOpenRefusesPlayAndStopAndAnOpenThatFailedLeavesNothingOpen) {
  Rig rig;
  EXPECT_THROW(rig.player->Play(), std::runtime_error);
  EXPECT_THROW(rig.player->Stop(), std::runtime_error);
  rig.Open();
  EXPECT_THROW(rig.Open("missing.mid"), std::runtime_error);
  EXPECT_THROW(rig.player->Play(), std::runtime_error);
  EXPECT_THAT(rig.log, ElementsAre("open uu.mid", "close"));
}

// The stream's word, from a turn of its own, comes after the reports decided before it, and at
// once: it does not wait for their turn.
TEST(ReportingPlayerTest, OutcomeIsDeliveredAtOnceBehindTheReportsBeforeIt) {
  Rig rig;
  rig.Open();
  rig.player->Play();
  rig.player->Play();
  rig.Fresh();
  rig.player->Outcome(2, PlayOutcome::ReachedEnd);
  EXPECT_THAT(rig.Fresh(), ElementsAre("report superseded", "report successful", "answered 2"));
  rig.transport->RunTurns();
  EXPECT_THAT(rig.Fresh(), IsEmpty());
}

// A report that brings the repeat: the stream learns the end of the new play during that Play
// (the listener has passed it already), and that end follows in the same delivery, round after
// round, with no turn of the event loop for each.
TEST(ReportingPlayerTest, EndsLearntDuringADeliveryFollowItInTheSameDelivery) {
  Rig rig;
  rig.Open();
  rig.player->Play();
  rig.onReport = [&rig] {
    if (rig.player->NotifyValue() == V::nvSuccessful && rig.log.size() < 40) rig.player->Play();
  };
  rig.transport->playsEndingAtOnce = 3;
  rig.Fresh();
  rig.player->Outcome(1, PlayOutcome::ReachedEnd);
  std::vector<std::string> delivery;
  for (int id = 1; id <= 4; ++id) {
    const std::vector<std::string> round = {"report successful", "rewind", "play " + std::to_string(id + 1),
                                            "answered " + std::to_string(id)};
    delivery.insert(delivery.end(), round.begin(), round.end());
  }
  EXPECT_THAT(rig.Fresh(), ElementsAreArray(delivery));
  EXPECT_THAT(rig.transport->posted, IsEmpty());
}

// Outside a delivery, an end learnt during a Play waits for a turn: the caller of Play hears no
// report inside it.
TEST(ReportingPlayerTest, EndLearntDuringAPlayOutsideADeliveryWaitsForATurn) {
  Rig rig;
  rig.Open();
  rig.transport->playsEndingAtOnce = 1;
  rig.player->Play();
  EXPECT_THAT(rig.Fresh(), ElementsAre("open uu.mid", "play 1"));
  EXPECT_EQ(rig.transport->RunTurns(), 1);
  EXPECT_THAT(rig.Fresh(), ElementsAre("report successful", "answered 1"));
}

// Reports decided during a delivery wait for the next turn, as any report does.
TEST(ReportingPlayerTest, ReportDecidedDuringADeliveryWaitsForTheNextTurn) {
  Rig rig;
  rig.Open();
  rig.player->Play();
  rig.onReport = [&rig] {
    if (rig.player->NotifyValue() == V::nvSuccessful) {
      rig.player->Play();
      rig.player->Stop();
    }
  };
  rig.Fresh();
  rig.player->Outcome(1, PlayOutcome::ReachedEnd);
  EXPECT_THAT(rig.Fresh(), ElementsAre("report successful", "rewind", "play 2", "stop", "answered 1"));
  rig.transport->RunTurns();
  EXPECT_THAT(rig.Fresh(), ElementsAre("report aborted"));
}

TEST(ReportingPlayerTest, OnlyAPlayAfterASuccessfulEndRewinds) {
  struct Case {
    std::string what;
    std::function<void(Rig&)> before;
    bool rewinds;
  };
  for (const Case& c : std::vector<Case>{
           {"successful end", [](Rig& t) { t.player->Outcome(1, PlayOutcome::ReachedEnd); }, true},
           {"failure", [](Rig& t) { t.player->Outcome(1, PlayOutcome::Failed); }, false},
           {"end, then stop",
            [](Rig& t) {
              t.player->Outcome(1, PlayOutcome::ReachedEnd);
              t.player->Stop();
            },
            false},
           {"end, then open",
            [](Rig& t) {
              t.player->Outcome(1, PlayOutcome::ReachedEnd);
              t.Open();
            },
            false},
           {"no end yet", [](Rig&) {}, false},
       }) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.Open();
    rig.player->Play();
    c.before(rig);
    rig.player->Play();
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "rewind"), c.rewinds ? 1 : 0);
  }
}

}  // namespace
}  // namespace powapon::testing
