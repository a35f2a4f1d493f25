#include "music/score.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace powapon {
namespace {

struct TimedEvent {
  std::int64_t tick;
  ScoreEvent event;
};

class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::uint8_t Byte() { return bytes_[at_++]; }
  std::uint32_t Big(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | Byte();
    return value;
  }
  std::uint32_t Varlen() {
    std::uint32_t value = 0;
    std::uint8_t byte;
    do {
      byte = Byte();
      value = value << 7 | (byte & 0x7F);
    } while (byte & 0x80);
    return value;
  }
  std::span<const std::uint8_t> Take(std::uint32_t count) {
    const auto part = bytes_.subspan(at_, count);
    at_ += count;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Reads one track's messages and tempo changes; returns the tick of its end.
std::int64_t ReadTrack(std::span<const std::uint8_t> track, std::vector<TimedEvent>& events,
                       std::map<std::int64_t, std::uint32_t>& tempos, std::vector<std::uint8_t>& sysex) {
  Bytes in(track);
  std::int64_t tick = 0;
  std::uint8_t running = 0;
  while (!in.AtEnd()) {
    tick += in.Varlen();
    std::uint8_t status = in.Byte();
    std::uint8_t first = 0;
    bool haveFirst = false;
    if (status < 0x80) {
      first = status;
      haveFirst = true;
      status = running;
    }
    if (status < 0xF0) {
      running = status;
      ScoreEvent event{.status = status};
      event.data1 = haveFirst ? first : in.Byte();
      if ((status & 0xE0) != 0xC0) event.data2 = in.Byte();
      events.push_back({tick, event});
      continue;
    }
    running = 0;
    if (status == 0xF0 || status == 0xF7) {
      auto body = in.Take(in.Varlen());
      // Only a complete message is sent; its closing 0xF7 is not part of the body.
      if (status == 0xF0) {
        if (!body.empty() && body.back() == 0xF7) body = body.first(body.size() - 1);
        ScoreEvent event{.status = 0xF0,
                         .sysexAt = static_cast<std::uint32_t>(sysex.size()),
                         .sysexLength = static_cast<std::uint32_t>(body.size())};
        sysex.insert(sysex.end(), body.begin(), body.end());
        events.push_back({tick, event});
      }
      continue;
    }
    const std::uint8_t type = in.Byte();
    const auto body = in.Take(in.Varlen());
    if (type == 0x51) tempos[tick] = std::uint32_t(body[0]) << 16 | std::uint32_t(body[1]) << 8 | body[2];
    if (type == 0x2F) break;
  }
  return tick;
}

// Ticks to frames through the tempo changes, each lasting until the next.
class TempoMap {
 public:
  TempoMap(const std::map<std::int64_t, std::uint32_t>& tempos, int division, double sampleRate)
      : division_(division), sampleRate_(sampleRate) {
    Change start{0, 0, 500000};
    for (const auto& [tick, perBeat] : tempos) {
      start.micros += Micros(tick - start.tick, start.perBeat);
      start.tick = tick;
      start.perBeat = perBeat;
      changes_.push_back(start);
    }
    if (changes_.empty() || changes_.front().tick > 0) changes_.insert(changes_.begin(), Change{0, 0, 500000});
  }

  std::int64_t Frame(std::int64_t tick) const {
    auto change = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                   [](std::int64_t t, const Change& c) { return t < c.tick; });
    --change;
    const double micros = change->micros + Micros(tick - change->tick, change->perBeat);
    return std::llround(micros * sampleRate_ / 1e6);
  }

 private:
  struct Change {
    std::int64_t tick;
    double micros;
    std::uint32_t perBeat;
  };
  double Micros(std::int64_t ticks, std::uint32_t perBeat) const { return double(ticks) * perBeat / division_; }

  std::vector<Change> changes_;
  int division_;
  double sampleRate_;
};

}  // namespace

Score ReadScore(std::span<const std::uint8_t> bytes, double sampleRate) {
  Bytes in(bytes);
  in.Take(4);
  const std::uint32_t headerLength = in.Big(4);
  in.Big(2);  // format: every track plays from the start, as one
  const std::uint32_t trackCount = in.Big(2);
  const int division = static_cast<int>(in.Big(2));
  in.Take(headerLength - 6);

  Score score;
  std::vector<TimedEvent> events;
  std::map<std::int64_t, std::uint32_t> tempos;
  std::int64_t lastTick = 0;
  for (std::uint32_t found = 0; found < trackCount;) {
    const auto id = in.Take(4);
    const auto body = in.Take(in.Big(4));
    if (!std::equal(id.begin(), id.end(), "MTrk")) continue;
    lastTick = std::max(lastTick, ReadTrack(body, events, tempos, score.sysex));
    ++found;
  }

  // Events of the same tick keep the order of their tracks.
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
  const TempoMap map(tempos, division, sampleRate);
  score.events.reserve(events.size());
  for (TimedEvent& timed : events) {
    timed.event.frame = map.Frame(timed.tick);
    score.events.push_back(timed.event);
  }
  score.lastTick = static_cast<int>(std::min<std::int64_t>(lastTick, INT32_MAX));
  score.length = map.Frame(lastTick);
  return score;
}

}  // namespace powapon
