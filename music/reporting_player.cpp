#include "music/reporting_player.h"

#include <stdexcept>
#include <utility>

namespace powapon {

ReportingPlayer::ReportingPlayer(std::unique_ptr<PlayTransport> transport) : transport_(std::move(transport)) {
  transport_->Connect(*this);
}

void ReportingPlayer::Open() {
  Close();
  transport_->Open(FileName);
  open_ = true;
}

void ReportingPlayer::Play() {
  if (!open_) throw std::runtime_error("no device open");
  if (std::exchange(atEnd_, false)) transport_->Rewind();
  const PlayReports::Begun begun = reports_.Begin();
  if (begun.superseded) Queue(Entry{*begun.superseded, {}});
  lastPlayId_ = begun.id;
  transport_->Play(begun.id);
}

void ReportingPlayer::Stop() {
  if (!open_) throw std::runtime_error("no device open");
  atEnd_ = false;
  transport_->Stop();
  if (auto aborted = reports_.Cut()) Queue(Entry{*aborted, {}});
}

void ReportingPlayer::Close() {
  if (!open_) return;
  open_ = false;
  atEnd_ = false;
  transport_->Close();
  if (auto aborted = reports_.Cut()) Queue(Entry{*aborted, {}});
}

void ReportingPlayer::Outcome(std::optional<std::uint64_t> playId, PlayOutcome outcome) {
  queued_.push_back(Entry{std::nullopt, Word{playId.value_or(lastPlayId_), outcome}});
  Deliver();
}

// An outcome learnt while one is delivered (the end of a short round that the listener has passed
// already, learnt as its repeat comes) follows it in the same delivery: hundreds a second would
// each cost a turn of the event loop.
void ReportingPlayer::Learnt(std::uint64_t playId, PlayOutcome outcome) {
  if (delivering_) {
    following_.push_back({playId, outcome});
  } else {
    Queue(Entry{std::nullopt, {playId, outcome}});
  }
}

void ReportingPlayer::Queue(Entry entry) {
  queued_.push_back(entry);
  if (std::exchange(turnAsked_, true)) return;
  transport_->Post([this] {
    turnAsked_ = false;
    Deliver();
  });
}

// What was queued before the turn is delivered, in order; what is queued meanwhile waits for the
// next.
void ReportingPlayer::Deliver() {
  std::deque<Entry> entries;
  entries.swap(queued_);
  const bool outermost = !std::exchange(delivering_, true);
  for (const Entry& entry : entries) {
    DeliverOne(entry);
    while (!following_.empty()) {
      const Word next = following_.front();
      following_.pop_front();
      DeliverOne(Entry{std::nullopt, next});
    }
  }
  if (outermost) delivering_ = false;
}

void ReportingPlayer::DeliverOne(const Entry& entry) {
  if (entry.value) {
    Report(*entry.value);
    return;
  }
  if (const auto value = reports_.Resolve(entry.word.playId, entry.word.outcome)) {
    atEnd_ = *value == TMPNotifyValues::nvSuccessful;
    Report(*value);
  }
  transport_->Answered(entry.word.playId);
}

}  // namespace powapon
