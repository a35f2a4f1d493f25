/*
 * Turns tracks of events at absolute ticks into the bytes of a MIDI file, held in memory.
 * EncodeMidiFile writes the header and hands each track to EncodeTrack, which sorts it, writes the
 * gaps between events through EncodeVariableLength and puts the length of the result in front.
 */
#include "tools/make_midi/midi_writer.h"

#include <algorithm>
#include <stdexcept>

namespace make_midi {
namespace {

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::vector<std::uint8_t> EncodeTrack(MidiTrack track, long endTick) {
  std::stable_sort(track.begin(), track.end(), [](const MidiEvent& a, const MidiEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<std::uint8_t> body;
  long now = 0;
  for (const MidiEvent& event : track) {
    // After sorting, the first test can only catch a negative tick. The second keeps the closing
    // delta below from going negative.
    if (event.tick < now || event.tick > endTick) throw std::invalid_argument("event outside the tune");
    Append(body, EncodeVariableLength(static_cast<std::uint32_t>(event.tick - now)));
    Append(body, event.bytes);
    now = event.tick;
  }
  Append(body, EncodeVariableLength(static_cast<std::uint32_t>(endTick - now)));
  Append(body, {0xFF, 0x2F, 0x00});

  std::vector<std::uint8_t> chunk{'M', 'T', 'r', 'k'};
  AppendBigEndian(chunk, static_cast<std::uint32_t>(body.size()), 4);
  Append(chunk, body);
  return chunk;
}

}  // namespace

std::vector<std::uint8_t> EncodeVariableLength(std::uint32_t value) {
  if (value > 0x0FFFFFFF) throw std::invalid_argument("delta time too large");
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(value & 0x7F)};
  // Seven bits go into each byte, the highest group first, and the top bit marks that more bytes
  // follow: 480 becomes 0x83 0x60.
  for (value >>= 7; value != 0; value >>= 7)
    bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return bytes;
}

std::vector<std::uint8_t> EncodeMidiFile(int ticksPerBeat, std::vector<MidiTrack> tracks, long endTick) {
  std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  AppendBigEndian(file, static_cast<std::uint32_t>(tracks.size()), 2);
  AppendBigEndian(file, static_cast<std::uint32_t>(ticksPerBeat), 2);
  for (MidiTrack& track : tracks) Append(file, EncodeTrack(std::move(track), endTick));
  return file;
}

}  // namespace make_midi
