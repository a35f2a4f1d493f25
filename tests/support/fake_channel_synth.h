#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/channel_synth.h"

namespace powapon::testing {

// A synthesizer that writes down what it is sent, and where along its own rendering: each set
// sounds a steady level of its own while it has a note on, so a test can hear which sets are in
// a piece of sound.
class FakeChannelSynth final : public ChannelSynth {
 public:
  static constexpr float kLevel[kSets] = {0.25F, 0.5F};

  struct Sent {
    std::int64_t frame;
    int set;
    std::uint8_t status;
    std::uint8_t data1;
  };
  struct Reset {
    std::int64_t frame;
    int set;
    bool silence;
  };
  std::vector<Sent> sent;
  std::vector<Reset> resets;
  std::int64_t rendered = 0;
  long renders = 0;

  void Send(int set, const ScoreEvent& event, const Score&) override {
    sent.push_back({rendered, set, event.status, event.data1});
    if ((event.status & 0xF0) == 0x90) ++notesOn_[set];
    if ((event.status & 0xF0) == 0x80) notesOn_[set] = std::max(0, notesOn_[set] - 1);
  }
  void Reset(int set, bool silence) override {
    resets.push_back({rendered, set, silence});
    if (silence) notesOn_[set] = 0;
  }
  void SilenceAll() override {
    for (int set = 0; set < kSets; ++set) Reset(set, true);
  }
  void Render(int frames, float* const planes[2 * kSets]) override {
    for (int set = 0; set < kSets; ++set) {
      const float level = notesOn_[set] > 0 ? kLevel[set] : 0.0F;
      std::fill(planes[2 * set], planes[2 * set] + frames, level);
      std::fill(planes[2 * set + 1], planes[2 * set + 1] + frames, level);
    }
    rendered += frames;
    ++renders;
  }

 private:
  int notesOn_[kSets] = {0, 0};
};

}  // namespace powapon::testing
