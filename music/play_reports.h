#pragma once

#include <cstdint>
#include <optional>

#include "music/media_player.h"

namespace powapon {

// What the synthesizer saw of a play: it reached the tune's last tick, or the player gave up.
enum class PlayOutcome { ReachedEnd, Failed };

// Which play still waits for its completion report, and what becomes of each event. Every play
// gets at most one report, and a play is successful only if it reached its end and nothing cut it
// short before its report got through: a Stop or close that comes after the end but before the
// report turns it into aborted.
class PlayReports {
 public:
  struct Begun {
    std::uint64_t id;
    // The report of the play that was still waiting, if any: a new play supersedes it.
    std::optional<TMPNotifyValues> superseded;
  };

  // A new play asks for a report.
  Begun Begin();
  // Stop or close: the waiting play, if any, is aborted.
  std::optional<TMPNotifyValues> Cut();
  // The synthesizer's word on play `id`; it becomes a report only while that play still waits.
  std::optional<TMPNotifyValues> Resolve(std::uint64_t id, PlayOutcome outcome);

 private:
  std::uint64_t lastId_ = 0;
  std::optional<std::uint64_t> waiting_;
};

}  // namespace powapon
