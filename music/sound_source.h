#pragma once

#include <cstdint>
#include <optional>

namespace powapon {

// What a sound output plays, asked on the output's own thread. Positions count stereo frames along
// the output's stream: where a frame is written is where it is heard, and they only grow, except
// that a restart takes back what was written beyond the restart's position.
class SoundSource {
 public:
  // The most frames an output asks one Fill for.
  static constexpr int kMostFrames = 4096;

  virtual ~SoundSource() = default;

  // The sound written but not yet heard must be dropped: the output takes it back and restarts.
  virtual bool RestartWanted() const = 0;
  // The output writes next at `at`: at the start of its stream, and after every restart.
  virtual void Restarted(std::int64_t at) = 0;
  // The next frames of interleaved stereo, at most `frames` of them; fewer, or none, when the
  // source would rather cut there (a restart is wanted, or the synthesizer works in blocks).
  virtual int Fill(float* interleaved, int frames) = 0;
  // The listener has heard everything before upTo.
  virtual void Heard(std::int64_t upTo) = 0;
  // A position the source wants to know has been heard, as soon as it is.
  virtual std::optional<std::int64_t> NextDue() const = 0;
  // Nothing can sound until the next restart: the output writes nothing and pauses its stream.
  virtual bool AtRest() const = 0;
};

}  // namespace powapon
