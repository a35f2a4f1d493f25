#pragma once

#include <cstdint>
#include <string>

#include "music/call_queue.h"

namespace powapon {

class ReportingPlayer;

// What a ReportingPlayer plays through, one for each front end: its call queue to the
// user-interface thread, and the handle of the stream that plays the tunes and tells the player
// what became of each play (ReportingPlayer::Outcome).
class PlayTransport : public CallQueue {
 public:
  // Where the stream's outcomes go; called once, before anything else.
  virtual void Connect(ReportingPlayer& player) = 0;
  // Reads and checks the file and hands its tune to the stream; throws when it cannot be played.
  virtual void Open(const std::string& fileName) = 0;
  // The tune ends at once.
  virtual void Close() = 0;
  // A play after the end: the tune may be read anew from its file.
  virtual void Rewind() = 0;
  virtual void Play(std::uint64_t playId) = 0;
  virtual void Stop() = 0;
  // The report on play `playId` has been delivered: a round that no repeat answered is dropped.
  virtual void Answered(std::uint64_t playId) = 0;
};

}  // namespace powapon
