#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "music/media_player.h"
#include "music/play_reports.h"
#include "music/play_transport.h"

namespace powapon {

// mid_p over a front end's transport: which report each play gets, and when it is delivered. A
// superseded or aborted report is decided at once and waits, with the stream's outcomes, for a turn
// of the event loop; all are delivered in the order they came, and each outcome delivered is told
// to the stream, so that a round that no repeat answered is dropped.
class ReportingPlayer : public TMediaPlayer {
 public:
  explicit ReportingPlayer(std::unique_ptr<PlayTransport> transport);

  void Open() override;
  void Play() override;
  void Stop() override;

  // The stream's word on play `playId`, or on whichever play waits (none), from a turn of the event
  // loop of its own: it is delivered at once, after what waits before it.
  void Outcome(std::optional<std::uint64_t> playId, PlayOutcome outcome);
  // The stream's word on play `playId`, learnt on the user-interface thread outside a turn of its
  // own (during a call on the stream): it follows the delivery under way, or waits for the next
  // turn.
  void Learnt(std::uint64_t playId, PlayOutcome outcome);

 private:
  struct Word {
    std::uint64_t playId = 0;
    PlayOutcome outcome = PlayOutcome::Failed;
  };
  // A report already decided, or an outcome that becomes one when it is delivered.
  struct Entry {
    std::optional<TMPNotifyValues> value;
    Word word;
  };
  void Close();
  void Queue(Entry entry);
  void Deliver();
  void DeliverOne(const Entry& entry);

  PlayReports reports_;
  bool open_ = false;
  bool atEnd_ = false;
  std::uint64_t lastPlayId_ = 0;
  std::deque<Entry> queued_;
  bool turnAsked_ = false;
  bool delivering_ = false;
  std::deque<Word> following_;
  // Last, so that it goes first: the stream ends, and the calls still queued are dropped, before
  // what they would reach.
  std::unique_ptr<PlayTransport> transport_;
};

}  // namespace powapon
