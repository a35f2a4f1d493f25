/*
 * Holds the one play id still owed a report; whichever event clears or replaces it first settles
 * that play's result.
 */
#include "music/play_reports.h"

namespace powapon {

PlayReports::Begun PlayReports::Begin() {
  Begun begun{++lastId_, std::nullopt};
  if (waiting_) begun.superseded = TMPNotifyValues::nvSuperseded;
  waiting_ = begun.id;
  return begun;
}

std::optional<TMPNotifyValues> PlayReports::Cut() {
  if (!waiting_) return std::nullopt;
  waiting_.reset();
  return TMPNotifyValues::nvAborted;
}

std::optional<TMPNotifyValues> PlayReports::Resolve(std::uint64_t id, PlayOutcome outcome) {
  // An empty waiting_ equals no id. After Begin gives 1, then 2, Resolve(1) returns nothing and 2
  // still waits.
  if (waiting_ != id) return std::nullopt;
  waiting_.reset();
  return outcome == PlayOutcome::ReachedEnd ? TMPNotifyValues::nvSuccessful : TMPNotifyValues::nvFailure;
}

}  // namespace powapon
