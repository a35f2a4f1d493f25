/*
 * Turns the bytes of a MIDI file into one list of synthesizer messages timed in frames. ReadScore
 * checks the header, then hands each track chunk to ReadTrack, which appends events, tempo changes
 * and system-exclusive bytes to one shared TrackReading, with times still in ticks. Frames are
 * worked out only after the last track is read, since a tempo change in a later track can move the
 * events of an earlier one. The first refusal ends the reading, and what was gathered so far is
 * dropped.
 */
#include "music/score.h"

#include <algorithm>
#include <map>
#include <optional>

#include "music/midi_bytes.h"
#include "music/tempo_map.h"

namespace powapon {
namespace {

// The event's frame stays 0 until ReadScore has the whole tempo map.
struct TimedEvent {
  std::int64_t tick;
  ScoreEvent event;
};

// What the tracks add to the score as they are read.
struct TrackReading {
  std::vector<TimedEvent> events;
  // Keyed by tick, so TempoMap meets the changes in order of time whichever track they came from.
  std::map<std::int64_t, std::uint32_t> tempos;
  std::vector<std::uint8_t> sysex;
};

constexpr std::uint8_t kTempo = 0x51;
constexpr std::uint8_t kEndOfTrack = 0x2F;

// A data byte of a channel message, or nothing.
std::optional<std::uint8_t> DataByte(MidiBytes& in) {
  const auto byte = in.Byte();
  if (!byte || *byte >= 0x80) return std::nullopt;
  return byte;
}

// Keeps a system-exclusive message's body, without its closing 0xF7.
void AddSysex(std::int64_t tick, std::span<const std::uint8_t> body, TrackReading& out) {
  // A body that does not end in 0xF7 is kept whole. The event holds an offset rather than a
  // pointer, because out.sysex may move as it grows.
  if (!body.empty() && body.back() == 0xF7) body = body.first(body.size() - 1);
  ScoreEvent event{.status = 0xF0,
                   .sysexAt = static_cast<std::uint32_t>(out.sysex.size()),
                   .sysexLength = static_cast<std::uint32_t>(body.size())};
  out.sysex.insert(out.sysex.end(), body.begin(), body.end());
  out.events.push_back({tick, event});
}

// Reads one track's messages and tempo changes into `out`; the tick of its end, or why it is
// refused.
std::variant<std::int64_t, NotAScore> ReadTrack(std::span<const std::uint8_t> track, TrackReading& out) {
  MidiBytes in(track);
  std::int64_t tick = 0;
  std::uint8_t running = 0;
  while (!in.AtEnd()) {
    const auto delta = in.Varlen();
    if (!delta) return NotAScore{"a delta time cut short or too long"};
    tick += *delta;
    auto status = in.Byte();
    if (!status) return NotAScore{"an event cut short"};
    std::optional<std::uint8_t> first;
    // Running status: a byte below 0x80 here is already the first data byte of a message that
    // repeats the last status. After 90 3C 40, a delta and then 3E 40 make a second 0x90 message
    // with data 3E and 40.
    if (*status < 0x80) {
      if (!running) return NotAScore{"running status with none before"};
      first = status;
      status = running;
    }
    if (*status < 0xF0) {
      running = *status;
      ScoreEvent event{.status = *status};
      // The mask drops the channel and the lowest bit of the kind: 0xC5 and 0xD5 both give 0xC0,
      // while 0xE5 gives 0xE0.
      const bool oneDataByte = (*status & 0xE0) == 0xC0;  // program change and channel pressure
      if (!first) first = DataByte(in);
      // Must come after the first byte is read, as both move the same reader. A message with one
      // data byte gets 0 here and consumes nothing more.
      const auto second = oneDataByte ? std::optional<std::uint8_t>(0) : DataByte(in);
      if (!first || !second) return NotAScore{"a channel message cut short or with a status byte for data"};
      event.data1 = *first;
      event.data2 = *second;
      out.events.push_back({tick, event});
      continue;
    }
    // System-exclusive and meta events end running status, so a data byte straight after one is
    // refused.
    running = 0;
    if (*status == 0xF0 || *status == 0xF7) {
      const auto length = in.Varlen();
      const auto body = length ? in.Take(*length) : std::nullopt;
      if (!body) return NotAScore{"a system-exclusive message cut short"};
      // An escape (0xF7) carries bytes the synthesizer is not sent.
      if (*status == 0xF0) AddSysex(tick, *body, out);
      continue;
    }
    if (*status != 0xFF) return NotAScore{"a system message in a file"};
    const auto type = in.Byte();
    const auto length = in.Varlen();
    const auto body = length ? in.Take(*length) : std::nullopt;
    if (!type || *type >= 0x80 || !body) return NotAScore{"a meta event cut short"};
    if (*type == kTempo) {
      // The bytes joined by OR are zero only when all three are; such a tempo would give the ticks
      // after it no length.
      if (body->size() != 3 || ((*body)[0] | (*body)[1] | (*body)[2]) == 0)
        return NotAScore{"a tempo that is zero or not three bytes"};
      // Big-endian microseconds a beat: 07 A1 20 is 500000. A change read later for the same tick
      // replaces the earlier one.
      out.tempos[tick] = std::uint32_t((*body)[0]) << 16 | std::uint32_t((*body)[1]) << 8 | (*body)[2];
    }
    if (*type == kEndOfTrack) {
      if (!body->empty()) return NotAScore{"an end of track with a body"};
      return tick;  // the track ends here, whatever follows in its chunk
    }
  }
  return NotAScore{"a track without its end"};
}

}  // namespace

std::variant<Score, NotAScore> ReadScore(std::span<const std::uint8_t> bytes, double sampleRate) {
  MidiBytes in(bytes);
  if (!in.Id("MThd")) return NotAScore{"no MIDI header"};
  const auto headerLength = in.Big(4);
  // Once this holds, the six bytes read below are present, so the fields can be dereferenced
  // unchecked.
  if (!headerLength || *headerLength < 6 || in.Left() < *headerLength) return NotAScore{"a header cut short"};
  const auto format = in.Big(2), trackCount = in.Big(2), division = in.Big(2);
  in.Take(*headerLength - 6);
  if (*format > 2) return NotAScore{"a format other than 0, 1 and 2"};
  if (*trackCount == 0) return NotAScore{"no tracks"};
  // With the top bit set, the division counts fractions of a second instead of ticks a beat.
  if (*division == 0 || (*division & 0x8000)) return NotAScore{"a time division not in ticks a beat"};

  TrackReading reading;
  std::int64_t lastTick = 0;
  // Only tracks advance the count. A file with fewer tracks than its header promises runs out of
  // bytes and is refused below.
  for (std::uint32_t found = 0; found < *trackCount;) {
    const bool isTrack = in.Id("MTrk");
    const bool named = isTrack || in.Take(4);
    const auto length = named ? in.Big(4) : std::nullopt;
    const auto body = length ? in.Take(*length) : std::nullopt;
    if (!body) return NotAScore{"a chunk cut short"};
    if (!isTrack) continue;  // a chunk of another kind is passed over
    const auto end = ReadTrack(*body, reading);
    if (const auto* refused = std::get_if<NotAScore>(&end)) return *refused;
    lastTick = std::max(lastTick, std::get<std::int64_t>(end));
    ++found;
  }

  // Events of the same tick keep the order of their tracks.
  std::stable_sort(reading.events.begin(), reading.events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
  const TempoMap map(reading.tempos, static_cast<int>(*division), sampleRate);
  Score score;
  score.sysex = std::move(reading.sysex);
  score.events.reserve(reading.events.size());
  for (TimedEvent& timed : reading.events) {
    timed.event.frame = map.Frame(timed.tick);
    score.events.push_back(timed.event);
  }
  // Only this int is capped; the length below comes from the full tick.
  score.lastTick = static_cast<int>(std::min<std::int64_t>(lastTick, INT32_MAX));
  score.length = map.Frame(lastTick);
  return score;
}

}  // namespace powapon
