#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "music/channel_synth.h"
#include "music/rendered_play.h"
#include "music/sound_history.h"

namespace powapon {

// What is rendered from the play and handed to the output, where the output stands, and what still
// rings once nothing plays. Not thread-safe: MusicStream holds the lock.
class StreamRenderer {
 public:
  void Attach(std::unique_ptr<ChannelSynth> synth);

  // Everything handed on is dropped: the output restarts. Cut silences the synthesizer as well.
  void WantRestart();
  void Cut();
  // The output is gone: the next one's positions start again at 0.
  void Lose();
  // The round rings out alone, from a restart that keeps what the listener will hear of it.
  void RingOutAlone(const LoneRound& lone);

  bool RestartWanted() const;
  void Restarted(std::int64_t at, RenderedPlay& play);
  int Fill(float* interleaved, int frames, RenderedPlay& play);
  void Heard(std::int64_t upTo);
  // Once nothing plays and the listener has heard the last of what rang out, the output rests.
  void RestIfRungOut(const RenderedPlay& play);
  // Where the last of what rings out has been heard, once nothing plays.
  std::optional<std::int64_t> RingsOutAt(const RenderedPlay& play) const;
  bool AtRest() const { return std::holds_alternative<Resting>(flow_); }

  std::int64_t RenderedUpTo() const { return rendered_; }
  std::int64_t HeardUpTo() const { return heard_; }

 private:
  // What still sounds once nothing plays: nothing from `until` on; and a set whose rounds were taken
  // back still has their reverb ringing in the synthesizer, so it is left out of what is heard until
  // its `quietUntil`.
  struct RingOut {
    std::int64_t until;
    std::array<std::int64_t, ChannelSynth::kSets> quietUntil;
  };
  // The round that rings out alone: its set, heard up to `ringUntil` (where a dropped round on
  // that set began), silence after it.
  struct Tail {
    int set;
    std::optional<std::int64_t> ringUntil;
  };

  // How the output goes on.
  // Handing on what is rendered.
  struct Rendering {
    RingOut ringOut;
  };
  // Handing on nothing until the output restarts and drops all it holds.
  struct AwaitingRestart {};
  // The same, to hear the tail alone: what was handed on of it is handed on again after the restart.
  struct AwaitingTailRestart {
    Tail tail;
    RingOut ringOut;
  };
  // Handing the tail on again from the history, up to `replayTo`, where rendering goes on.
  struct ReplayingTail {
    Tail tail;
    std::int64_t replayTo;
    RingOut ringOut;
  };
  // Nothing plays and the listener has heard the last of what rang out: nothing is handed on, and
  // the output pauses, until a restart.
  struct Resting {};
  using Flow = std::variant<Rendering, AwaitingRestart, AwaitingTailRestart, ReplayingTail, Resting>;

  // The ring-out of a state that hands sound on.
  const RingOut* Ringing() const;
  void Render(float* interleaved, int frames, RenderedPlay& play, RingOut& ringOut);
  void ReplayTail(float* interleaved, int frames);

  std::unique_ptr<ChannelSynth> synth_;
  std::unique_ptr<SoundHistory> history_;
  std::vector<float> planes_;

  Flow flow_ = Rendering{};
  std::int64_t written_ = 0;   // where the output writes next
  std::int64_t rendered_ = 0;  // where the synthesizer's next frame goes
  std::int64_t heard_ = 0;     // what the listener has heard, as far as the output has said
};

}  // namespace powapon
