#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "music/channel_synth.h"
#include "music/play_reports.h"
#include "music/sound_history.h"
#include "music/sound_source.h"
#include "music/tune_file.h"
#include "music/tune_round.h"
#include "music/wakeup.h"

namespace powapon {

// The music as it leaves the program. The user-interface thread opens, plays, stops and closes;
// the output's thread pulls the sound, rendered ahead of the listener, and says what has been
// heard; a mutex keeps the two apart.
//
// A round of the tune that reaches its end goes straight on into the next round, at the very next
// block and on the other channel set, before anyone has asked for it: the end is reported only
// when the listener hears it, and the repeat that answers the report then finds the next round
// already playing. Without a repeat, the next round is taken back and the last notes of the old
// one ring out alone. Everything else that changes the music (a stop, a close, a new tune, a
// start) drops what was rendered ahead, so that the change is heard at once.
class MusicStream final : public SoundSource {
 public:
  using Notice = std::function<void(std::uint64_t playId, PlayOutcome outcome)>;

  // The notice comes from whichever thread learns the outcome, never with the lock held. The
  // wakeup, if any, is rung whenever the output has something new to do.
  MusicStream(Notice notice, const Wakeup* wakeup);
  ~MusicStream() override;

  // The user-interface thread.
  // Ends the current tune at once and makes this one current, not yet playing.
  void Open(std::shared_ptr<const Tune> tune);
  // Ends the current tune at once and forgets it.
  void Close();
  // Plays the current tune under this id. A play that is running takes the new id; after its end
  // has been heard, the next round goes on; a stopped play goes on from where it was heard to
  // stop; anything else starts from the beginning.
  void Play(std::uint64_t playId);
  // Stops the play where the listener is; it reports nothing.
  void Stop();
  // The end of the play has been heard and reported, and the next round plays on, not asked for.
  bool AwaitingRepeat() const;
  // No repeat came: the next round is dropped and the last one rings out alone.
  void DropRepeat();

  // The thread that makes the synthesizer: it is in, or it never will be (no output, no SoundFont).
  void Attach(std::unique_ptr<ChannelSynth> synth);
  void Fail();
  // A new attempt at an output and a synthesizer begins.
  void Retry();

  // SoundSource, on the output's thread.
  bool RestartWanted() const override;
  void Restarted(std::int64_t at) override;
  int Fill(float* interleaved, int frames) override;
  void Heard(std::int64_t upTo) override;
  std::optional<std::int64_t> NextDue() const override;

  // The most frames one Fill renders.
  static constexpr int kMostFrames = 4096;
  // The most rounds rendered ahead of the one asked for.
  static constexpr std::size_t kMostRoundsAhead = 64;

 private:
  struct Outcome {
    std::uint64_t playId;
    PlayOutcome outcome;
  };
  enum class Restart { None, Plain, TailOnly };

  // The helpers below expect the lock held.
  void Silence();
  void ForgetPlay();
  void Want(Restart restart);
  void Advance(std::int64_t at);
  void StartAhead(std::int64_t at);
  std::int64_t ReportAt(const TuneRound& round) const;
  std::int64_t NextChange(std::int64_t at, std::int64_t end) const;
  void Render(float* interleaved, int frames);
  bool AwaitingRepeatLocked() const;
  // Rings the wakeup and delivers the outcomes gathered under the lock; call with it released.
  void Finish(bool wake);

  Notice notice_;
  const Wakeup* wakeup_;
  mutable std::mutex mutex_;

  std::unique_ptr<ChannelSynth> synth_;
  bool failed_ = false;
  std::shared_ptr<const Tune> tune_;

  // The round that plays (or stood where it was stopped) and the play waiting for its outcome.
  std::optional<TuneRound> round_;
  std::optional<std::uint64_t> playId_;
  bool stopped_ = false;
  bool ended_ = false;               // the round has been rendered to its end
  bool endHeard_ = false;            // ... and the end has been heard and reported
  std::optional<std::int64_t> due_;  // where the end is reported, a moment before it is heard
  // At the next restart the round starts this far in, or goes on from where it was stopped.
  std::optional<std::int64_t> startAt_;
  bool resume_ = false;
  std::optional<std::int64_t> stoppedAt_;
  // The rounds after the current one, rendered ahead and not asked for yet: one for a tune longer
  // than the buffer, more for a shorter one.
  std::deque<TuneRound> ahead_;
  // After a take-back, the history holds the ringing set alone up to here, and silence after it.
  std::optional<std::int64_t> ringUntil_;
  // A set whose rounds were taken back still has their reverb ringing in the synthesizer: it is
  // left out of what is heard until this position.
  std::int64_t quietUntil_[ChannelSynth::kSets] = {0, 0};

  Restart restart_ = Restart::None;
  int tailSet_ = 0;
  // After a restart that keeps the ringing of one set: the stream up to here comes from the history.
  std::optional<std::int64_t> replayTo_;
  std::int64_t written_ = 0;   // where the output writes next
  std::int64_t rendered_ = 0;  // where the synthesizer's next frame goes
  std::unique_ptr<SoundHistory> history_;
  std::vector<float> planes_;

  std::vector<Outcome> outcomes_;
};

}  // namespace powapon
