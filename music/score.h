#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace powapon {

// One message of a tune for the synthesizer, at the frame where it falls: a channel message
// (status 0x80 to 0xEF with its data bytes) or a system-exclusive message (status 0xF0, its body in
// Score::sysex).
struct ScoreEvent {
  std::int64_t frame = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint32_t sysexAt = 0;
  std::uint32_t sysexLength = 0;
};

// A tune as the synthesizer plays it: every message of every track in the order it is heard (by
// frame, then in the order of the file's tracks), and the tick and the frame where the longest
// track ends: the tune has played to its end when the music gets there.
struct Score {
  std::vector<ScoreEvent> events;
  std::vector<std::uint8_t> sysex;
  int lastTick = 0;
  std::int64_t length = 0;

  std::span<const std::uint8_t> SysexOf(const ScoreEvent& event) const {
    return std::span(sysex).subspan(event.sysexAt, event.sysexLength);
  }
};

// Why bytes hold no score.
struct NotAScore {
  std::string reason;
};

// Reads a standard MIDI file, checking every byte as it goes, with frames counted at sampleRate.
// The file must hold a header with format 0 to 2, at least one track and a time division in ticks
// a beat, then that many tracks (chunks of other kinds between them are passed over), each a run of
// whole, well-formed events that ends in its end-of-track event. Anything else gives the reason
// instead of a score, so a broken file fails the open at once and the synthesizer is only ever sent
// well-formed messages.
// Ticks become time through the tempo changes of all tracks (120 beats a minute until the first);
// meta events other than tempo and end of track are left out.
std::variant<Score, NotAScore> ReadScore(std::span<const std::uint8_t> bytes, double sampleRate);

}  // namespace powapon
