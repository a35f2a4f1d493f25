/*
 * Parses the text of a tune into a Song and turns a Song into MIDI bytes. ReadTuneText first
 * collects settings, parts and section lines, then walks the section names in playing order and
 * lays their bars on one running timeline; a section can therefore be named before it is defined,
 * and be played more than once. SongBuilder adds the notes of a bar to a part, counting in
 * straight ticks and swinging them last. SongToMidi relies on the endTick that ReadTuneText sets.
 */
#include "tools/make_midi/tune_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "tools/make_midi/bar_text.h"
#include "tools/make_midi/midi_writer.h"

namespace make_midi {
namespace {

// The General MIDI percussion keys the drum lines may name.
const std::map<std::string, int> kDrumKeys = {
    {"kick2", 35},    {"kick", 36},      {"stick", 37},      {"snare", 38},    {"clap", 39},     {"snare2", 40},
    {"tomfloor", 41}, {"hat", 42},       {"tomfloorhi", 43}, {"pedalhat", 44}, {"tomlo", 45},    {"openhat", 46},
    {"tommid", 47},   {"tommidhi", 48},  {"crash", 49},      {"tomhi", 50},    {"ride", 51},     {"tamb", 54},
    {"cowbell", 56},  {"vibraslap", 58}, {"bongohi", 60},    {"bongolo", 61},  {"congahi", 63},  {"congalo", 64},
    {"agogohi", 67},  {"agogolo", 68},   {"cabasa", 69},     {"maracas", 70},  {"whistle", 71},  {"longwhistle", 72},
    {"guiro", 73},    {"claves", 75},    {"blockhi", 76},    {"blocklo", 77},  {"triangle", 81},
};

// A bar of "-" is silent; a bar of "%" repeats the bar before it.
const std::string kSilentBar = "-";
const std::string kRepeatBar = "%";

// Bars stay raw text until the input has been read to its end, because a later beats or swing line
// still changes how they are placed.
struct SectionLine {
  int number;
  std::string key;  // a part's name, or "part.drum" for a drum line
  std::string bars;
};

// Keeps a reference, so the Song must outlive the builder, and its beats and swing must be final
// before the first bar is added.
class SongBuilder {
 public:
  explicit SongBuilder(Song& song) : song_(song) {}

  long BarTicks() const { return static_cast<long>(song_.beatsPerBar) * kTicksPerBeat; }

  // The notes of a chord share one start; a rest has no keys, so it just moves the time on.
  void AddMelodicBar(Part& part, const std::string& bar, long barStart, int line) {
    if (bar == kSilentBar) return;
    long at = barStart;
    for (const std::string& token : BarTokens(bar, line)) {
      const Item item = ParseItem(token, line);
      for (int key : item.keys) {
        // A 480-tick item at the default 0.9 sounds for 432 ticks. The time still advances by the
        // full 480, so the gap does not shift what follows.
        const long length = std::max(10L, std::lround(item.length * item.sounding));
        AddNote(part, at, length, key, part.velocity + item.accent + Emphasis(at - barStart));
      }
      at += item.length;
    }
    CheckBarLength(at - barStart, line);
  }

  void AddDrumBar(Part& part, int key, const std::string& bar, long barStart, int line) {
    if (bar == kSilentBar) return;
    std::string steps;
    for (char c : bar) {
      if (!std::isspace(static_cast<unsigned char>(c))) steps += c;
    }
    // The step characters share the bar evenly: 16 of them in 1920 ticks get 120 each, while 7
    // leave a remainder and are refused. The count is a divisor, so the bar must hold at least one
    // step.
    if (BarTicks() % static_cast<long>(steps.size()) != 0) throw TuneError(line, "steps do not divide the bar");
    const long step = BarTicks() / static_cast<long>(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const long at = barStart + static_cast<long>(i) * step;
      switch (steps[i]) {
        case '.': break;
        case 'o': AddNote(part, at, std::min(step, 60L), key, 55); break;
        case 'x': AddNote(part, at, std::min(step, 60L), key, 85); break;
        case 'X': AddNote(part, at, std::min(step, 60L), key, 115); break;
        default: throw TuneError(line, std::string("unknown drum step '") + steps[i] + "'");
      }
    }
  }

 private:
  // A little weight on the first beat of a bar and a little less on the off-beats.
  static int Emphasis(long inBar) {
    // Takes the offset before swing, so the beat test stays exact. A part at velocity 90 gets 98
    // on the first beat, 90 on the other beats and 84 in between, before any accent.
    if (inBar == 0) return 8;
    return inBar % kTicksPerBeat == 0 ? 0 : -6;
  }

  void CheckBarLength(long length, int line) const {
    if (length != BarTicks()) {
      throw TuneError(line,
                      "a bar lasts " + std::to_string(length) + " ticks instead of " + std::to_string(BarTicks()));
    }
  }

  // Swing moves every time point within its beat: the off-beat eighth goes to song.swing.
  long Swung(long tick) const {
    // The beat itself stays put, and its two halves are stretched or squeezed to meet at the swing
    // point. With swing 0.66, tick 240 moves to 317 and tick 360 to 398.
    const long beat = tick - tick % kTicksPerBeat;
    const double fraction = static_cast<double>(tick % kTicksPerBeat) / kTicksPerBeat;
    const double moved =
        fraction <= 0.5 ? fraction / 0.5 * song_.swing : song_.swing + (fraction - 0.5) / 0.5 * (1.0 - song_.swing);
    return beat + std::lround(moved * kTicksPerBeat);
  }

  void AddNote(Part& part, long start, long length, int key, int velocity) const {
    const long swungStart = Swung(start);
    // Both ends are swung on their own, so a late, short note can shrink: with swing 0.75, ticks
    // 240 to 250 become 360 to 365. The minimum of 10 then makes it end at 370.
    const long swungEnd = std::max(swungStart + 10, Swung(start + length));
    // The lower bound is 1 because a MIDI note-on with velocity 0 means note-off.
    part.notes.push_back(Note{swungStart, swungEnd - swungStart, key, std::clamp(velocity, 1, 127)});
  }

  Song& song_;
};

// Reads pairs of name and value. Channel and program are written from 1 and stored from 0; drums
// accept neither, so there both end as unknown settings.
void ReadPartOptions(Part& part, const std::vector<std::string>& words, std::size_t from, int line) {
  for (std::size_t i = from; i < words.size(); i += 2) {
    if (i + 1 >= words.size()) throw TuneError(line, "\"" + words[i] + "\" needs a value");
    const std::string& name = words[i];
    const std::string& value = words[i + 1];
    if (name == "channel" && !part.drums) {
      part.channel = ToInt(value, line, 1, 16) - 1;
    } else if (name == "program" && !part.drums) {
      part.program = ToInt(value, line, 1, 128) - 1;
    } else if (name == "volume") {
      part.volume = ToInt(value, line, 0, 127);
    } else if (name == "pan") {
      part.pan = ToInt(value, line, 0, 127);
    } else if (name == "reverb") {
      part.reverb = ToInt(value, line, 0, 127);
    } else if (name == "velocity") {
      part.velocity = ToInt(value, line, 1, 127);
    } else {
      throw TuneError(line, "unknown setting \"" + name + "\"");
    }
  }
}

}  // namespace

Song ReadTuneText(std::istream& in) {
  Song song;
  std::map<std::string, std::vector<SectionLine>> sections;
  std::vector<std::pair<std::string, int>> order;  // section names of the song, with their line
  std::string currentSection;

  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    text = Trim(StripComment(text));
    if (text.empty()) continue;
    const auto colon = text.find(':');
    const std::vector<std::string> words = Words(text);
    // The colon must be in the first word, so one further on does not make a note line. The part
    // is not looked up yet, which lets it be declared later.
    if (colon != std::string::npos && words[0].find(':') != std::string::npos) {
      if (currentSection.empty()) throw TuneError(number, "notes outside a section");
      sections[currentSection].push_back(SectionLine{number, Trim(text.substr(0, colon)), text.substr(colon + 1)});
    } else if (words[0] == "tempo" && words.size() == 2) {
      song.tempo = ToInt(words[1], number, 20, 300);
    } else if (words[0] == "beats" && words.size() == 2) {
      song.beatsPerBar = ToInt(words[1], number, 1, 16);
    } else if (words[0] == "swing" && words.size() == 2) {
      song.swing = ToInt(words[1], number, 50, 75) / 100.0;
    } else if ((words[0] == "part" || words[0] == "drums") && words.size() >= 2) {
      Part part;
      part.name = words[1];
      part.drums = words[0] == "drums";
      if (part.drums) part.channel = 9;
      ReadPartOptions(part, words, 2, number);
      song.parts.push_back(part);
    } else if (words[0] == "section" && words.size() == 2) {
      currentSection = words[1];
      if (sections.count(currentSection) != 0) throw TuneError(number, "section \"" + currentSection + "\" again");
      // Creates the entry even if no lines follow, so that a second section of the same name is
      // noticed.
      sections[currentSection];
    } else if (words[0] == "song" && words.size() >= 2) {
      for (std::size_t i = 1; i < words.size(); ++i) order.emplace_back(words[i], number);
    } else {
      throw TuneError(number, "cannot read \"" + text + "\"");
    }
  }
  if (order.empty()) throw TuneError(number, "no \"song\" line");

  SongBuilder builder(song);
  long sectionStart = 0;
  for (const auto& [name, songLine] : order) {
    const auto section = sections.find(name);
    if (section == sections.end()) throw TuneError(songLine, "no section \"" + name + "\"");
    // A part's lines in a section follow each other; every part of the section spans as many bars.
    std::map<std::string, std::pair<std::vector<std::string>, int>> barsByKey;
    for (const SectionLine& line : section->second) {
      auto& [bars, firstLine] = barsByKey[line.key];
      if (bars.empty()) firstLine = line.number;
      for (const std::string& bar : SplitBars(line.bars)) {
        if (bar == kRepeatBar && bars.empty()) throw TuneError(line.number, "\"%\" with no bar before it");
        // Stores a copy of the bar's text, so a run of "%" repeats the same bar, and a "%" that
        // opens a continuation line repeats the last bar of the part's previous line.
        bars.push_back(bar == kRepeatBar ? bars.back() : bar);
      }
    }
    std::size_t barCount = 0;
    for (const auto& [key, entry] : barsByKey) {
      if (barCount != 0 && entry.first.size() != barCount) {
        throw TuneError(entry.second, "\"" + key + "\" has " + std::to_string(entry.first.size()) + " bars, others " +
                                          std::to_string(barCount));
      }
      barCount = entry.first.size();
    }
    if (barCount == 0) throw TuneError(songLine, "section \"" + name + "\" is empty");
    for (const auto& [key, entry] : barsByKey) {
      const auto dot = key.find('.');
      const std::string partName = key.substr(0, dot);
      auto part = std::find_if(song.parts.begin(), song.parts.end(), [&](const Part& p) { return p.name == partName; });
      if (part == song.parts.end()) throw TuneError(entry.second, "no part \"" + partName + "\"");
      if (part->drums != (dot != std::string::npos)) {
        throw TuneError(entry.second, part->drums ? "drum lines are named part.drum" : "only drums take \".drum\"");
      }
      for (std::size_t i = 0; i < barCount; ++i) {
        const long barStart = sectionStart + static_cast<long>(i) * builder.BarTicks();
        if (part->drums) {
          const auto drum = kDrumKeys.find(key.substr(dot + 1));
          if (drum == kDrumKeys.end()) throw TuneError(entry.second, "unknown drum \"" + key.substr(dot + 1) + "\"");
          builder.AddDrumBar(*part, drum->second, entry.first[i], barStart, entry.second);
        } else {
          builder.AddMelodicBar(*part, entry.first[i], barStart, entry.second);
        }
      }
    }
    sectionStart += static_cast<long>(barCount) * builder.BarTicks();
  }
  song.endTick = sectionStart;
  return song;
}

std::vector<std::uint8_t> SongToMidi(const Song& song) {
  std::vector<MidiTrack> tracks;
  // MIDI wants microseconds per beat: 120 beats a minute give 500000, written as 0x07 0xA1 0x20.
  // The slowest tempo the reader accepts, 20, gives 3000000 and still fits three bytes.
  const auto tempo = static_cast<std::uint32_t>(60000000 / song.tempo);
  tracks.push_back({
      {0,
       0,
       {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16), static_cast<std::uint8_t>(tempo >> 8),
        static_cast<std::uint8_t>(tempo)}},
      {0, 1, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(song.beatsPerBar), 0x02, 0x18, 0x08}},
  });
  for (const Part& part : song.parts) {
    const auto channel = static_cast<std::uint8_t>(part.channel);
    auto control = [&](std::uint8_t number, int value) {
      return MidiEvent{0, 0, {static_cast<std::uint8_t>(0xB0 | channel), number, static_cast<std::uint8_t>(value)}};
    };
    // These sit at tick 0 with order 0, ahead of a note at the same tick, so the part is set up
    // before it sounds.
    MidiTrack track{control(7, part.volume), control(10, part.pan), control(91, part.reverb), control(93, 0)};
    if (!part.drums)
      track.push_back({0, 0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(part.program)}});
    for (const Note& note : part.notes) {
      const auto key = static_cast<std::uint8_t>(note.key);
      track.push_back(
          {note.start, 2, {static_cast<std::uint8_t>(0x90 | channel), key, static_cast<std::uint8_t>(note.velocity)}});
      // Order 1 puts a note-off before a note-on at the same tick, so a repeated key is not
      // silenced by the end of the note before it. The end is capped because the 10-tick minimum
      // can pass endTick, and EncodeTrack throws on events beyond it.
      track.push_back(
          {std::min(note.start + note.length, song.endTick), 1, {static_cast<std::uint8_t>(0x80 | channel), key, 0}});
    }
    tracks.push_back(std::move(track));
  }
  return EncodeMidiFile(kTicksPerBeat, std::move(tracks), song.endTick);
}

}  // namespace make_midi
